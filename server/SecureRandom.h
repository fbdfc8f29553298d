#pragma once
// Random identifiers and secrets straight from the operating system's generator.
#include <optional>
#include <string>

namespace quillserver {

class SecureRandom {
public:
    // `bytes` random bytes as lower-case hex; nothing (with a log line) when the
    // generator fails, which a caller answers with 503 rather than a weak value.
    static std::optional<std::string> hex(size_t bytes);
};

}  // namespace quillserver
