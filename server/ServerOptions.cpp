/*
 * Reads the command line into a ServerOptions, or returns nothing with a message in `error`. The
 * loop in parse() checks each option by itself while storing it; the tests after the loop check
 * combinations, which can be judged only once all options are in. --help and --export return
 * before the tests that concern a running server. An option the loop does not know is offered to
 * options.operations before it is refused.
 */
#include "server/ServerOptions.h"

#include <charconv>

namespace quillserver {
namespace {

// The whole text has to be one decimal number from `low` to `high`: from_chars takes no leading
// space or plus sign, and `end` must reach the end of the text, so "80x" and "" are refused. A
// number too large for int comes back as an error rather than wrapped. `out` changes only on
// success, so a failed call leaves the field as it was.
bool toInt(const std::string& text, int low, int high, int& out) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

// from_chars also reads "nan" and "inf". The negated comparison turns NaN away, as no ordering
// comparison with it is true, and the upper limit turns infinity away.
bool toDouble(const std::string& text, double low, double& out) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !(value >= low) || value > 1e18) return false;
    out = value;
    return true;
}

}  // namespace

// The defaults are spelled out as text here, so changing one in the options means changing this
// text as well.
const char* ServerOptions::usage() {
    return "usage: quillreels-server [options]\n"
           "  --listen HOST            address to listen on (default 127.0.0.1)\n"
           "  --port N                 port (default 8443; 0 picks a free one)\n"
           "  --cert FILE --key FILE   serve HTTPS with this certificate and private key\n"
           "  --plain-http             serve plain HTTP instead (local tests only)\n"
           "  --base URL               address the slot list names packages under\n"
           "                           (default: scheme, listen address and port)\n"
           "  --content DIR            the content tree to serve\n"
           "  --export DIR             write the tree with the slot list rendered for --base, then exit\n"
           "  --store sqlite|redis     where the leaderboards live (default sqlite)\n"
           "  --db FILE                SQLite database (default quillreels-tournament.db)\n"
           "  --sync full|normal       SQLite commits: full survives a power cut, normal only a\n"
           "                           server crash, with more throughput (default full)\n"
           "  --redis HOST:PORT        Redis server (default 127.0.0.1:6379)\n"
           "  --redis-prefix TEXT      prefix of every Redis key (default quillreels)\n"
           "  --service-key KEY        the tournament service key (default: the game's built-in key)\n"
           "  --service-key-file FILE  read the service key from FILE (keeps it out of the process list)\n"
           "  --threads N              event loops serving the connections (default: one a core)\n"
           "  --access-log FILE        append the access log to FILE (default standard output)\n"
           "  --match-mode-data FILE   the Lucky Mode configuration the run bounds come from\n"
           "                           (default: the one the game is packaged with)\n"
           "  --shortest-spin-seconds S  the quickest paid spin cycle the game plays (default 2.4)\n"
           "  --run-win-multiple X     largest run win per coin bet (default: slotsim luckybound's figure)\n"
           "  --allow-unsigned         also take the old unsigned requests (local experiments only)\n"
           "  --trust-proxy ADDR[/BITS]  believe X-Forwarded-For on requests from there (repeatable)\n"
           "  --device-rate R --device-burst B    requests a second and burst per device (default 2, 20)\n"
           "  --address-rate R --address-burst B  requests a second and burst per address (default 50, 100)\n"
           "                           a rate of 0 lifts the limit\n"
           "  --wal-limit-mb N         bound of the SQLite write-ahead log (default 64)\n";
}

// An option given twice keeps its last value in the branches below, except --trust-proxy, which
// collects them.
std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& arguments, std::string& error) {
    ServerOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Takes the next argument as the value and moves `i` onto it, so the loop does not read it
        // as an option. Whatever follows is taken, even if it begins with dashes: "--db --port"
        // names the database "--port". `name` refers to the vector's element, so it still holds
        // the option's name afterwards.
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (name == "--help" || name == "-h") {
            // Parsing goes on, so a bad option after --help is still an error.
            options.help = true;
        } else if (name == "--plain-http") {
            options.plainHttp = true;
        } else if (name == "--listen") {
            if (!value(options.listen)) return std::nullopt;
        } else if (name == "--port") {
            if (!value(text)) return std::nullopt;
            if (!toInt(text, 0, 65535, options.port)) {
                error = "--port takes a number from 0 to 65535";
                return std::nullopt;
            }
        } else if (name == "--cert") {
            if (!value(options.certFile)) return std::nullopt;
        } else if (name == "--key") {
            if (!value(options.keyFile)) return std::nullopt;
        } else if (name == "--base") {
            if (!value(options.baseUrl)) return std::nullopt;
        } else if (name == "--content") {
            if (!value(options.contentDir)) return std::nullopt;
        } else if (name == "--export") {
            if (!value(options.exportDir)) return std::nullopt;
        } else if (name == "--store") {
            if (!value(options.store)) return std::nullopt;
            if (options.store != "sqlite" && options.store != "redis") {
                error = "--store takes sqlite or redis";
                return std::nullopt;
            }
        } else if (name == "--db") {
            if (!value(options.dbFile)) return std::nullopt;
        } else if (name == "--sync") {
            if (!value(text)) return std::nullopt;
            if (text != "normal" && text != "full") {
                error = "--sync takes normal or full";
                return std::nullopt;
            }
            options.fullSync = text == "full";
        } else if (name == "--redis") {
            if (!value(text)) return std::nullopt;
            // The last colon splits host from port, because an IPv6 address has colons of its own:
            // "::1:6379" gives the host "::1" and the port 6379. An empty host is caught by colon
            // == 0, an empty port by toInt.
            size_t colon = text.rfind(':');
            if (colon == std::string::npos || colon == 0 || !toInt(text.substr(colon + 1), 1, 65535, options.redisPort)) {
                error = "--redis takes HOST:PORT";
                return std::nullopt;
            }
            options.redisHost = text.substr(0, colon);
            // "[::1]:6379": the brackets only separate the port from an IPv6 address.
            if (options.redisHost.size() > 2 && options.redisHost.front() == '[' && options.redisHost.back() == ']') {
                options.redisHost = options.redisHost.substr(1, options.redisHost.size() - 2);
            }
        } else if (name == "--redis-prefix") {
            if (!value(options.redisPrefix)) return std::nullopt;
        } else if (name == "--service-key") {
            if (!value(options.serviceKey)) return std::nullopt;
        } else if (name == "--service-key-file") {
            if (!value(options.serviceKeyFile)) return std::nullopt;
        } else if (name == "--threads") {
            if (!value(text)) return std::nullopt;
            if (!toInt(text, 1, 4096, options.threads)) {
                error = "--threads takes a number from 1 to 4096";
                return std::nullopt;
            }
        } else if (name == "--access-log") {
            if (!value(options.accessLogFile)) return std::nullopt;
        } else if (name == "--match-mode-data") {
            if (!value(options.matchModeDataFile)) return std::nullopt;
        } else if (name == "--allow-unsigned") {
            options.allowUnsigned = true;
        } else if (name == "--trust-proxy") {
            if (!value(text)) return std::nullopt;
            options.trustedProxies.push_back(text);
        } else if (name == "--wal-limit-mb") {
            if (!value(text)) return std::nullopt;
            if (!toInt(text, 1, 1 << 20, options.walLimitMegabytes)) {
                error = "--wal-limit-mb takes a number of megabytes from 1";
                return std::nullopt;
            }
        } else if (double* number = name == "--shortest-spin-seconds" ? &options.shortestSpinSeconds
                                    : name == "--run-win-multiple"    ? &options.runWinMultiple
                                    : name == "--device-rate"         ? &options.deviceRate
                                    : name == "--device-burst"        ? &options.deviceBurst
                                    : name == "--address-rate"        ? &options.addressRate
                                    : name == "--address-burst"       ? &options.addressBurst
                                                                      : nullptr) {
            // `number` already points at the field picked by name in the condition above, so the
            // six numeric options share this branch. A new one needs a line there and, if its
            // floor is not 0, a case in `low` and in the message.
            if (!value(text)) return std::nullopt;
            // The two raised floors lie inside what RunBounds::load accepts: a spin above 0 s and
            // a multiple of at least 1.
            double low = name == "--run-win-multiple" ? 1 : name == "--shortest-spin-seconds" ? 0.01 : 0;
            if (!toDouble(text, low, *number)) {
                error = name + " takes a number of at least " + (low == 1 ? "1" : low > 0 ? "0.01" : "0");
                return std::nullopt;
            }
        } else if (OperatorOptions::Taken taken = options.operations.take(arguments, i, error);
                   taken != OperatorOptions::Taken::No) {
            if (taken == OperatorOptions::Taken::Bad) return std::nullopt;
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    // Help skips the checks below, so --help works alone, though neither --cert nor --plain-http
    // is given.
    if (options.help) return options;
    // An export ends after writing the tree, so it returns before the certificate, service key and
    // rate limit checks.
    if (!options.exportDir.empty()) {
        if (options.contentDir.empty() || options.baseUrl.empty()) {
            error = "--export needs --content and --base";
            return std::nullopt;
        }
        return options;
    }
    // Unequal emptiness means exactly one of the two was given. After this test certFile alone
    // tells whether both are set.
    if (options.certFile.empty() != options.keyFile.empty()) {
        error = "--cert and --key go together";
        return std::nullopt;
    }
    // Plain HTTP has to be asked for; leaving out the certificate does not fall back to it.
    if (options.certFile.empty() && !options.plainHttp) {
        error = "give --cert and --key for HTTPS, or --plain-http for a local test server";
        return std::nullopt;
    }
    if (!options.certFile.empty() && options.plainHttp) {
        error = "--plain-http and --cert exclude each other";
        return std::nullopt;
    }
    if (!options.serviceKey.empty() && !options.serviceKeyFile.empty()) {
        error = "--service-key and --service-key-file exclude each other";
        return std::nullopt;
    }
    // Tested after the loop because rate and burst may come in either order, or one may stay at
    // its default. With a rate of 0 the burst does not matter: --device-rate 0 --device-burst 0
    // passes this test, while --device-rate 2 --device-burst 0.5 does not.
    if ((options.deviceRate > 0 && options.deviceBurst < 1) || (options.addressRate > 0 && options.addressBurst < 1)) {
        error = "a rate limit needs a burst of at least 1";
        return std::nullopt;
    }
    return options;
}

}  // namespace quillserver
