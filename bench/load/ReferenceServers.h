#pragma once
// The references the server benchmark measures against, each started as a process
// of its own on loopback, without root, and stopped by its process id:
//   - nginx serving one static file (the board's answer, byte for byte) with a
//     configuration of its own in a temporary directory;
//   - redis-benchmark's ZADD against the Redis the Redis store used.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace loadtest {

class NginxReference {
public:
    // nginx on a free port serving `content` as /board.plist from `directory`;
    // nothing when nginx is not installed or does not come up.
    static std::optional<NginxReference> start(const std::string& directory, const std::string& content);
    NginxReference(NginxReference&& other) noexcept : pid_(other.pid_), port_(other.port_) { other.pid_ = 0; }
    NginxReference& operator=(NginxReference&&) = delete;
    ~NginxReference();
    int port() const { return port_; }

private:
    NginxReference(pid_t pid, int port) : pid_(pid), port_(port) {}
    pid_t pid_;
    int port_;
};

// What a program printed on standard output, run directly (no shell); nothing when
// it could not be started or failed.
std::optional<std::string> runProgram(const std::vector<std::string>& arguments);
// The program's path on PATH, or "".
std::string findProgram(const std::string& name);

}  // namespace loadtest
