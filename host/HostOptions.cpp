/*
 * Turns the argument list into a HostOptions and supplies the help text. Plain flags are handled
 * first; any other argument is split into name and value, looked up in a table of setters, and its
 * setter both stores the value and judges it. Parsing stops at the first argument that fails, with
 * `error` naming it. The numeric helpers accept a text only when the whole of it is a number in
 * range.
 */
#include "host/HostOptions.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>

namespace host {
namespace {

// Accepts 0 to 1e7, with fractions and exponents, so "1e3" gives 1000. Empty text is refused first
// because strtod would stop at its terminator and the result would pass as 0. `out` is untouched
// on failure.
bool parseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old error would otherwise make
    // a good number fail.
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    // Written as !(value >= 0) rather than value < 0 so that "nan", which strtod accepts, is
    // refused too: every comparison with NaN is false.
    if (errno != 0 || *end != '\0' || !(value >= 0) || value > 1e7) return false;
    out = value;
    return true;
}

bool parseSeed(const std::string& text, uint32_t& out) {
    // strtoull accepts a minus sign and wraps the result, so "-18446744073709551615" would come
    // out as 1 and pass the range check below.
    if (text.empty() || text[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // The seed must fit 32 bits: 4294967295 is accepted, 4294967296 is not. With base 10, "0x10"
    // stops at the x and is refused.
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

// Fills `out` as it goes, so after a failure it holds the options read before the bad one, and
// possibly the bad value itself. When an option is repeated, the last one wins.
bool HostOptions::parse(const std::vector<std::string>& args, HostOptions& out, std::string& error) {
    using Setter = std::function<bool(const std::string&)>;
    // Builds a setter that refuses an empty value. It holds a reference into `out`, which is sound
    // because the table of setters does not outlive this call.
    auto text = [](std::string& field) {
        return Setter([&field](const std::string& v) {
            field = v;
            return !v.empty();
        });
    };
    // The words given to --store and --ads are only checked for being non-empty here;
    // GameHost::attach refuses the unknown ones. --screen takes any text, even an empty one.
    std::map<std::string, Setter> valued{
        {"--data-dir", text(out.dataDir)},
        {"--resources", text(out.resources)},
        {"--screen", Setter([&out](const std::string& v) {
             out.screen = v;
             return true;
         })},
        {"--content-url", text(out.contentUrl)},
        {"--tournament-url", text(out.tournamentUrl)},
        {"--ca-file", text(out.caFile)},
        {"--store", text(out.store)},
        {"--ads", text(out.ads)},
        {"--renderer", Setter([&out](const std::string& v) {
             out.renderer = v;
             return v == "auto" || v == "gpu" || v == "software";
         })},
        {"--screenshot", text(out.screenshot)},
        {"--script", text(out.script)},
        {"--seed", Setter([&out](const std::string& v) {
             uint32_t seed = 0;
             if (!parseSeed(v, seed)) return false;
             // Assigned only after a successful parse, so an empty optional means no seed was
             // given, while 0 remains a usable seed.
             out.seed = seed;
             return true;
         })},
        {"--slot", Setter([&out](const std::string& v) {
             int slot = 0;
             const auto [end, status] = std::from_chars(v.data(), v.data() + v.size(), slot);
             // from_chars skips no spaces, takes no plus sign and reports overflow in `status`.
             // Comparing `end` with the end of the text refuses "12x", which would otherwise open
             // machine 12.
             if (status != std::errc() || end != v.data() + v.size() || slot < 1) return false;
             out.slot = slot;
             return true;
         })},
        {"--seconds", Setter([&out](const std::string& v) {
             double seconds = 0;
             if (!parseSeconds(v, seconds)) return false;
             out.seconds = seconds;
             return true;
         })},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after a help request, so a bad option later in the line still makes
            // the parse fail.
            out.help = true;
            continue;
        }
        if (arg == "--version") {
            out.version = true;
            continue;
        }
        if (arg == "--headless") {
            out.headless = true;
            continue;
        }
        std::string name = arg, value;
        bool inlineValue = false;
        // Splits at the first '=' only: "--data-dir=a=b" gives the name --data-dir and the value
        // "a=b". Flags were compared whole above, so "--headless=1" gets here and ends as an
        // unknown option.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        auto it = valued.find(name);
        if (it == valued.end()) {
            error = "unknown option " + arg;
            return false;
        }
        // Tests the flag and not an empty value: "--seed=" must fail as a bad value instead of
        // swallowing the next argument.
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            // Advancing i keeps the loop from reading the value as an option. The value is taken
            // as it stands, even when it starts with dashes.
            value = args[++i];
        }
        if (!it->second(value)) {
            error = "bad value for " + name + ": \"" + value + "\"";
            return false;
        }
    }
    return true;
}

// The text is written by hand apart from the program name, so a change to the option table or a
// default has to be repeated here.
std::string HostOptions::usage(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "Quill Reels, the slot-machine game.\n\n"
           "  --data-dir DIR        writable directory for progress and downloads\n"
           "                        (default: the per-user data directory)\n"
           "  --resources DIR       resource directory (default: the build's or the installed one)\n"
           "  --screen SHAPE        screen shape the game is told: 16:9, FULLSCREEN or any other text\n"
           "                        (default 16:9); FULLSCREEN also fills the display\n"
           "  --content-url URL     content server for new machines\n"
           "  --tournament-url URL  tournament server\n"
           "  --ca-file FILE        extra trusted certificates for private servers (kept, as an\n"
           "                        absolute path, for later starts)\n"
           "  --store confirm|cancel|ask  headless answer of the sandbox store (default cancel;\n"
           "                        ask puts the in-game question; with a window it always asks)\n"
           "  --ads ready|never|flaky  the simulated advert network (default ready)\n"
           "  --renderer auto|gpu|software  how the window is drawn: SDL's renderer on the GPU,\n"
           "                        or the game's own software canvas (default auto: the canvas\n"
           "                        when there is no GPU, or OpenGL is a software rasteriser)\n"
           "  --seed N              seed of the random source (repeatable runs)\n"
           "  --slot N              open machine N (when installed) instead of the lobby\n"
           "  --headless            no window and no sound; time runs in fixed 1/60 s frames\n"
           "  --seconds S           quit after S seconds of game time\n"
           "  --screenshot FILE     write the last frame as PNG when quitting\n"
           "  --script FILE         run commands, one a line ('#' starts a comment):\n"
           "                          wait S          run the game S seconds\n"
           "                          waitfor NAME [S]  run until that node is visible (at most S\n"
           "                                          seconds, 30 if not given; else the run fails)\n"
           "                          tap NAME        tap the visible node of that name\n"
           "                          tap X Y         tap design units, y from the BOTTOM (as dump prints)\n"
           "                          tapshot X Y     tap screenshot pixels, y from the TOP\n"
           "                          type TEXT       type into the field that has the keyboard\n"
           "                          key NAME        back (escape), enter, space, left, right\n"
           "                          background, foreground, shot FILE.png, dump\n"
           "  --help                this text\n"
           "  --version             the version\n"
           "\n"
           "Keys in the window: Escape closes the top dialog, else asks whether to quit; F11 full\n"
           "screen; Space or Enter spins; Left and Right page the lobby and the pay table.\n";
}

}  // namespace host
