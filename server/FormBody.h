#pragma once
// A form-encoded request body ("a=1&b=two"), decoded strictly.
//
// A body that is not a well-formed field list is refused as a whole: a field
// without "=", a bad percent escape or a field named twice. "+" is a space.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillserver {

class FormBody {
public:
    // The decoded fields, or nothing when the body is malformed.
    [[nodiscard]] static std::optional<FormBody> parse(std::string_view body);

    // The value of `name`, or nullptr when the body has no such field.
    const std::string* find(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace quillserver
