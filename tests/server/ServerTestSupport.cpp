/*
 * Gives the server suites their tools: property lists read into plain nodes, HTTP requests sent
 * over a bare socket, and child processes. Parsed nodes and answers own their text, so they
 * outlive the XML document or socket they came from. The Redis helper ties several parts together:
 * it looks for the program, asks for a free port, forks, and polls with a flush until the server
 * answers. From then on the returned object owns the process, and destroying it stops and reaps
 * it. Failures come back as empty, zero or null results, not as exceptions.
 */
#include "tests/server/ServerTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

// POSIX leaves this declaration to the program; spawnProgram hands it on so the child inherits the
// environment.
extern char** environ;

namespace servertest {
namespace {

// Descends recursively. Any element other than dict and array becomes text and its tag name is not
// kept, so a true element and an empty string look the same.
PlistNode readNode(const tinyxml2::XMLElement* element) {
    PlistNode node;
    std::string name = element->Name();
    if (name == "dict") {
        node.kind = PlistNode::Kind::Dict;
        for (const auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            std::string key = child->GetText() ? child->GetText() : "";
            // Dictionary children alternate between key and value. This step moves to the value
            // and the loop header to the next key; a last key without a value is dropped.
            child = child->NextSiblingElement();
            if (!child) break;
            node.entries.emplace_back(key, readNode(child));
        }
    } else if (name == "array") {
        node.kind = PlistNode::Kind::Array;
        for (const auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            node.items.push_back(readNode(child));
        }
    } else {
        // GetText gives null for an element without text, which must not reach std::string.
        node.text = element->GetText() ? element->GetText() : "";
    }
    return node;
}

}  // namespace

// Returns the first match if a key is repeated. The pointer leads into this node's entries and is
// valid only while they stay unchanged.
const PlistNode* PlistNode::find(const std::string& key) const {
    for (const auto& [name, value] : entries) {
        if (name == key) return &value;
    }
    return nullptr;
}

std::string PlistNode::textOf(const std::string& key) const {
    const PlistNode* found = find(key);
    return found ? found->text : std::string();
}

// A missing or non-numeric text gives 0, the same as a stored 0; use find to tell them apart.
long long PlistNode::numberOf(const std::string& key) const { return std::atoll(textOf(key).c_str()); }

std::optional<PlistNode> parsePlist(const std::string& document) {
    tinyxml2::XMLDocument xml;
    if (xml.Parse(document.data(), document.size()) != tinyxml2::XML_SUCCESS) return std::nullopt;
    const tinyxml2::XMLElement* plist = xml.FirstChildElement("plist");
    if (!plist || !plist->FirstChildElement()) return std::nullopt;
    return readNode(plist->FirstChildElement());
}

std::string RawAnswer::header(const std::string& name) const {
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // The line break in front and the colon behind make the match a whole header name: "Length" is
    // not found inside "Content-Length:". Lowering keeps the length, so the position also fits the
    // original headers, from which the value is cut with its case intact.
    const std::string all = lower(headers), wanted = "\r\n" + lower(name) + ":";
    size_t at = all.find(wanted);
    if (at == std::string::npos) return {};
    size_t from = at + wanted.size(), end = headers.find("\r\n", from);
    std::string value = headers.substr(from, end - from);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    return value;
}

// Leaves the status at 0 when the connection or the sending fails, or when the answer does not
// begin as HTTP/1.1. The body is kept as it came over the wire, with no transfer encoding undone.
RawAnswer rawGet(int port, const std::string& target, const std::string& extraHeaders) {
    RawAnswer answer;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return answer;
    }
    std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders + "\r\n";
    if (send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
        close(fd);
        return answer;
    }
    std::string received;
    char block[4096];
    // The request asks for "Connection: close", so the server's closing ends this loop; on a
    // connection kept open it would go on waiting.
    for (ssize_t got; (got = recv(fd, block, sizeof block, 0)) > 0;) received.append(block, static_cast<size_t>(got));
    close(fd);
    // "HTTP/1.1 " is nine characters long, so the number starts at offset 9.
    if (received.rfind("HTTP/1.1 ", 0) == 0) answer.status = std::atoi(received.c_str() + 9);
    size_t bodyAt = received.find("\r\n\r\n");
    if (bodyAt != std::string::npos) {
        // Keeps the line break of the last header, so header() finds an end for every value; the
        // body starts after all four bytes.
        answer.headers = received.substr(0, bodyAt + 2);
        answer.body = received.substr(bodyAt + 4);
    }
    return answer;
}

// Binding to port 0 lets the kernel choose, and getsockname reads the choice. The port is free
// again on return, so another process may take it first, which is why RedisProcess::start tries
// more than once. Gives 0 on failure.
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

bool haveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t spawnProgram(const std::string& program, std::vector<std::string> arguments, const std::string& errorFile) {
    // Must come before the pointers are collected, since inserting moves the strings they would
    // point to.
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn takes a path and does not search PATH. It returns the error number itself, and a
    // started child is left to the caller to wait for.
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// Makes up to three attempts, each on a new port and with 200 polls 25 ms apart, so about 5 s of
// waiting between polls.
std::unique_ptr<RedisProcess> RedisProcess::start(const std::string& directory) {
    if (!haveProgram("redis-server")) return nullptr;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int port = freePort();
        std::vector<std::string> arguments{"redis-server", "--port",      std::to_string(port), "--bind",
                                           "127.0.0.1",    "--save",      "",                   "--appendonly",
                                           "no",           "--dir",       directory,            "--daemonize",
                                           "no",           "--loglevel",  "warning"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t parent = getpid();
        pid_t pid = fork();
        if (pid < 0) return nullptr;
        if (pid == 0) {
            // The Redis of a test that crashed must not outlive it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the parent died before prctl took effect, no signal would ever come; a changed
            // parent id reveals that.
            if (getppid() != parent) _exit(1);
            int quiet = open("/dev/null", O_RDWR);
            dup2(quiet, 0);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execvp("redis-server", argv.data());
            // _exit skips the exit handlers and output buffers copied from the test process, which
            // exit would run a second time.
            _exit(127);
        }
        // Takes ownership at once, so giving up after the last poll also stops the child.
        std::unique_ptr<RedisProcess> redis(new RedisProcess(pid, port));
        for (int wait = 0; wait < 200; ++wait) {
            // The flush doubles as the readiness check: it succeeds once Redis accepts commands.
            if (redis->flush()) return redis;
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                // The child is already reaped and its id may be reused, so the destructor must not
                // signal it.
                redis->pid_ = 0;  // it exited (port taken meanwhile): try another port
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    return nullptr;
}

RedisProcess::~RedisProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Waits for the exit, so no zombie remains and the port is released before the destructor
    // returns.
    waitpid(pid_, nullptr, 0);
}

bool RedisProcess::flush() const {
    timeval timeout{1, 0};
    redisContext* context = redisConnectWithTimeout("127.0.0.1", port_, timeout);
    // hiredis can return a context that carries an error, and that one has to be freed as well.
    if (!context || context->err) {
        if (context) redisFree(context);
        return false;
    }
    auto* reply = static_cast<redisReply*>(redisCommand(context, "FLUSHALL"));
    // The reply is null when the connection fails, and a refusal by Redis arrives as an error
    // reply; neither counts as flushed.
    bool ok = reply && reply->type == REDIS_REPLY_STATUS;
    if (reply) freeReplyObject(reply);
    redisFree(context);
    return ok;
}

}  // namespace servertest
