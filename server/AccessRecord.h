#pragma once
// One answered request as the access log records it: time, client, method, path, status,
// bytes and duration; never a body (tournament bodies carry the service key).
#include <cstddef>
#include <ctime>
#include <string>

namespace quillserver {

// Text: one line of words; Json: one JSON object a line, for log collectors.
enum class LogFormat { Text, Json };

struct AccessRecord {
    time_t time = 0;
    std::string client;
    std::string method;
    std::string path;
    int status = 0;
    size_t bytes = 0;
    double milliseconds = 0;

    // The line, without its line break.
    std::string line(LogFormat format) const;
};

}  // namespace quillserver
