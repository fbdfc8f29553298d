/*
 * Splits a form body at "&" and decodes both sides of the first "=" in each field, so a value may
 * hold further "=" signs.
 */
#include "server/FormBody.h"

#include "server/HttpRequest.h"

namespace quillserver {

std::optional<FormBody> FormBody::parse(std::string_view body) {
    FormBody form;
    if (body.empty()) return form;
    size_t start = 0;
    // The "<=" lets a trailing "&" count as an empty field: "a=1&" comes back with start 4 at size
    // 4 and is refused. An empty body is accepted above.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view field = body.substr(start, end - start);
        size_t equals = field.find('=');
        if (equals == std::string_view::npos || equals == 0) return std::nullopt;
        auto name = percentDecode(field.substr(0, equals), true);
        auto value = percentDecode(field.substr(equals + 1), true);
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
