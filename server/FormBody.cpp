#include "server/FormBody.h"

namespace quillserver {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> decodeComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            int high = hexDigit(text[i + 1]);
            int low = hexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::optional<FormBody> FormBody::parse(std::string_view body) {
    FormBody form;
    if (body.empty()) return form;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view field = body.substr(start, end - start);
        size_t equals = field.find('=');
        if (equals == std::string_view::npos || equals == 0) return std::nullopt;
        auto name = decodeComponent(field.substr(0, equals));
        auto value = decodeComponent(field.substr(equals + 1));
        if (!name || !value || form.find(*name)) return std::nullopt;
        form.fields_.emplace_back(std::move(*name), std::move(*value));
        start = end + 1;
    }
    return form;
}

const std::string* FormBody::find(std::string_view name) const {
    for (const auto& [fieldName, value] : fields_) {
        if (fieldName == name) return &value;
    }
    return nullptr;
}

}  // namespace quillserver
