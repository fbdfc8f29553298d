/*
 * Parses the operator's options one at a time out of a larger command line. take() looks at a
 * single argument and reports whether it was one of its own, so a caller can try other options
 * after No. Values are checked before they are stored, and an option given twice keeps the later
 * value.
 */
#include "server/OperatorOptions.h"

#include <charconv>

namespace quillserver {
namespace {

// from_chars stops at the first character that isn't part of the number, so "80a" fails the end
// test; an empty text or a number too large for int sets the error. `out` changes only on success.
bool toPort(const std::string& text, int& out) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) return false;
    out = value;
    return true;
}

}  // namespace

const char* OperatorOptions::usage() {
    return "  --log-format text|json   the access log and the server's own log as text lines\n"
           "                           or as one JSON object a line (default text)\n"
           "  --server-log FILE        append the server's own log to FILE (default standard error)\n"
           "                           (SIGHUP opens both log files again, for log rotation)\n"
           "  --metrics-listen ADDR:PORT  serve /metrics (and /healthz) in plain HTTP there; the\n"
           "                           public port serves /metrics only when given its own address\n";
}

OperatorOptions::Taken OperatorOptions::take(const std::vector<std::string>& arguments, size_t& i, std::string& error) {
    const std::string& name = arguments[i];
    if (name != "--log-format" && name != "--server-log" && name != "--metrics-listen") return Taken::No;
    // Checked before i moves, so a missing value leaves i on the option's name.
    if (i + 1 >= arguments.size()) {
        error = name + " needs a value";
        return Taken::Bad;
    }
    // After this i rests on the value itself, not on the argument after it.
    const std::string& value = arguments[++i];
    if (name == "--log-format") {
        if (value != "text" && value != "json") {
            error = "--log-format takes text or json";
            return Taken::Bad;
        }
        logFormat = value == "json" ? LogFormat::Json : LogFormat::Text;
    } else if (name == "--server-log") {
        serverLogFile = value;
    } else {
        // The last colon is the separator, since an IPv6 address has colons of its own.
        const size_t colon = value.rfind(':');
        std::string host = colon == std::string::npos ? "" : value.substr(0, colon);
        // "[::1]:9464": the brackets only separate the port from an IPv6 address.
        if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        // Without a colon the host is empty and the port is not parsed. The host is stored after
        // this test, so a bad value leaves both earlier settings as they were.
        if (host.empty() || !toPort(value.substr(colon + 1), metricsPort)) {
            error = "--metrics-listen takes ADDRESS:PORT, for example 127.0.0.1:9464";
            return Taken::Bad;
        }
        metricsHost = host;
    }
    return Taken::Yes;
}

}  // namespace quillserver
