// The server's form-body parser on any body: it never crashes, and a body it takes
// answers for its first field's name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/FormBody.h"

namespace {

// The first field's name as the parser must decode it: "+" a space, "%XX" a byte.
std::string firstName(std::string_view body) {
    const std::string_view raw = body.substr(0, body.find_first_of("=&"));
    std::string name;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '+') {
            name += ' ';
        } else if (raw[i] == '%' && i + 2 < raw.size()) {
            name += static_cast<char>(std::stoi(std::string(raw.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            name += raw[i];
        }
    }
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::optional<quillserver::FormBody> form = quillserver::FormBody::parse(body);
    if (form && !body.empty() && !form->find(firstName(body))) __builtin_trap();
    return 0;
}
