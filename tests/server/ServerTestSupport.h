#pragma once
// Helpers of the server suites: reading answers, raw requests, a private Redis.
#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace servertest {

// A parsed property list: a text (string/integer/real), a dictionary or an array.
struct PlistNode {
    enum class Kind { Text, Dict, Array } kind = Kind::Text;
    std::string text;
    std::vector<std::pair<std::string, PlistNode>> entries;
    std::vector<PlistNode> items;

    // The entry under `key`, or nullptr.
    const PlistNode* find(const std::string& key) const;
    // The text under `key`, or "" when missing.
    std::string textOf(const std::string& key) const;
    long long numberOf(const std::string& key) const;
};

// The root value of a plist document, or nothing when it is not well-formed.
std::optional<PlistNode> parsePlist(const std::string& document);

struct RawAnswer {
    int status = 0;
    // The header lines as received, and every byte after them until the server closed.
    std::string headers;
    std::string body;
    // The value of header `name` (case-insensitive), or "".
    std::string header(const std::string& name) const;
};
// Sends `target` exactly as written (no client-side encoding or clean-up), with
// `extraHeaders` ("Name: value\r\n" lines) added.
RawAnswer rawGet(int port, const std::string& target, const std::string& extraHeaders = {});

// A loopback port nothing listens on at the moment of asking.
int freePort();

// A redis-server of our own on a free loopback port, with no persistence, in a
// temporary directory; stopped (by its process id) when destroyed.
class RedisProcess {
public:
    // Nothing when redis-server is not installed or does not come up.
    static std::unique_ptr<RedisProcess> start(const std::string& directory);
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    int port() const { return port_; }
    // Drops every key (between tests).
    bool flush() const;

private:
    RedisProcess(pid_t pid, int port) : pid_(pid), port_(port) {}
    pid_t pid_;
    int port_;
};

// Whether a program of that name is on the PATH.
bool haveProgram(const std::string& name);

// Starts `program` with `arguments`, its standard output to /dev/null and its standard
// error to `errorFile`; -1 when it cannot be started.
pid_t spawnProgram(const std::string& program, std::vector<std::string> arguments, const std::string& errorFile);

}  // namespace servertest
