// The game in a real window on a machine without a GPU: the CPU the idle lobby and the slot
// screen at rest use, against a bare SDL loop that copies one full-screen picture 60 times
// a second through SDL's software path (SDL_RENDER_DRIVER=software,
// SDL_FRAMEBUFFER_ACCELERATION=0). The game starts as a player starts it: no renderer
// setting, a fresh data folder. Each is a separate process; its CPU time (user + system,
// all threads, from /proc/<pid>/stat) is read when the warm-up ends and again after the
// measured seconds, so other work on the machine slows it but hardly changes the figure.
// The X server's CPU over the same seconds is shown beside it when this program started
// the server. With DISPLAY unset, Xvfb is started (it must be installed).
//
// One repetition measures the bare loop, the lobby and the slot screen back to back; the
// ratios (lobby: target <= 2, slot screen: target <= 3) are printed per repetition and as
// medians. Options: --seconds S (20), --warmup S (8), plus Google Benchmark's own
// (--benchmark_repetitions=N, 3 unless given).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/Repetitions.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double measuredSeconds = 20;
double warmupSeconds = 8;
std::string selfPath;
pid_t xserver = 0;
std::string displayNote;

// CPU seconds a process has used so far (user + system, all its threads); -1 when gone.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stod(field);
        if (i == 15) system = std::stod(field);
    }
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Starts `argv` with exactly `env` (no shell); its output goes to `logFile`.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& logFile) {
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) vars.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    vars.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, args[0], &files, nullptr, args.data(), vars.data());
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(error));
        return 0;
    }
    return pid;
}

// The environment of a player's desktop: this one without any SDL setting.
std::vector<std::string> playerEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SDL_", 4) != 0) env.emplace_back(*e);
    return env;
}

struct Figure {
    bool measured = false;  // the program lived through the measured seconds
    double cpu = 0;         // CPU seconds of the program over the measured seconds
    double wall = 0;        // the measured seconds
    double xserver = -1;    // CPU seconds of the X server over the same seconds, when known
    std::string drawing;    // what the game said of how it draws
};

// Ends a program: asked first, then killed if it is still there after a few seconds (a
// message box of the game's would otherwise hold it for ever).
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 30; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Runs `argv` for the warm-up and the measured seconds and reads its CPU in between.
Figure measure(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& logFile) {
    Figure figure;
    const pid_t pid = spawn(argv, env, logFile);
    if (pid == 0) return figure;
    std::this_thread::sleep_for(std::chrono::duration<double>(warmupSeconds));
    const double cpu0 = cpuSeconds(pid), x0 = xserver ? cpuSeconds(xserver) : -1;
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(measuredSeconds));
    const double cpu1 = cpuSeconds(pid), x1 = xserver ? cpuSeconds(xserver) : -1;
    figure.wall = std::chrono::duration<double>(Clock::now() - start).count();
    stop(pid);
    if (cpu0 < 0 || cpu1 < 0) {
        std::fprintf(stderr, "%s ended before the measurement did (see %s)\n", argv[0].c_str(), logFile.c_str());
        return figure;
    }
    figure.measured = true;
    figure.cpu = cpu1 - cpu0;
    if (x0 >= 0 && x1 >= 0) figure.xserver = x1 - x0;
    std::ifstream log(logFile);
    for (std::string line; std::getline(log, line);)
        if (line.find("the window is drawn by") != std::string::npos) figure.drawing = line;
    return figure;
}

// The bare loop: one opaque full-screen picture copied and presented 60 times a second,
// paced as the game paces its frames.
int bareLoop(double seconds) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1136, 640, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) return 1;
    std::vector<uint32_t> picture(1136 * 640);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 1136; ++x) picture[y * 1136 + x] = 0xFF000000u | (x / 5) << 16 | (y / 3) << 8 | 0x60;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1136, 640);
    SDL_UpdateTexture(texture, nullptr, picture.data(), 1136 * 4);
    const Uint64 frequency = SDL_GetPerformanceFrequency(),
                 end = SDL_GetPerformanceCounter() + Uint64(seconds * frequency);
    Uint64 last = SDL_GetPerformanceCounter();
    for (bool running = true; running && SDL_GetPerformanceCounter() < end;) {
        for (SDL_Event event; SDL_PollEvent(&event);) running = running && event.type != SDL_QUIT;
        const double spent = double(SDL_GetPerformanceCounter() - last) / frequency;
        if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
        last = SDL_GetPerformanceCounter();
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_Quit();
    return 0;
}

struct Run {
    Figure bare, lobby, slot;
};
std::vector<Run> runs;

std::string freshDataDir() {
    char pattern[] = "/tmp/window_bench.XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

void WindowFigures(benchmark::State& state) {
    for (auto _ : state) {
        Run run;
        const double lifetime = warmupSeconds + measuredSeconds + 5;
        std::vector<std::string> bareEnv = playerEnvironment();
        bareEnv.push_back("SDL_RENDER_DRIVER=software");
        bareEnv.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
        run.bare = measure({selfPath, "--bare-loop", std::to_string(lifetime)}, bareEnv, "/tmp/window_bench.bare.log");
        const std::string lobbyDir = freshDataDir(), slotDir = freshDataDir();
        run.lobby = measure({QUILL_GAME_BINARY, "--data-dir", lobbyDir, "--seconds", std::to_string(lifetime)},
                            playerEnvironment(), "/tmp/window_bench.lobby.log");
        run.slot =
            measure({QUILL_GAME_BINARY, "--data-dir", slotDir, "--slot", "1", "--seconds", std::to_string(lifetime)},
                    playerEnvironment(), "/tmp/window_bench.slot.log");
        for (const std::string& dir : {lobbyDir, slotDir}) {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
        state.SetIterationTime(run.bare.wall + run.lobby.wall + run.slot.wall);
        state.counters["bare_cores"] = run.bare.cpu / run.bare.wall;
        state.counters["lobby_cores"] = run.lobby.cpu / run.lobby.wall;
        state.counters["slot_cores"] = run.slot.cpu / run.slot.wall;
        runs.push_back(run);
        std::printf("  load average %s\n", loadAverage().c_str());
    }
}
BENCHMARK(WindowFigures)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Starts Xvfb on a display it picks itself; false when it is not installed or fails.
bool startXvfb() {
    int ready[2];
    if (pipe(ready) != 0) return false;
    const std::vector<std::string> argv = {
        "Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclose(&files, ready[0]);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/tmp/window_bench.xvfb.log", O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const int error = posix_spawnp(&xserver, args[0], &files, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    close(ready[1]);
    if (error != 0) {
        xserver = 0;
        return false;
    }
    char number[16] = {};
    const ssize_t got = read(ready[0], number, sizeof number - 1);
    close(ready[0]);
    if (got <= 0) {  // it did not come up (see its log)
        kill(xserver, SIGTERM);
        waitpid(xserver, nullptr, 0);
        xserver = 0;
        return false;
    }
    const std::string display = ":" + std::string(number, number + std::strcspn(number, "\n"));
    setenv("DISPLAY", display.c_str(), 1);
    displayNote = "Xvfb started on " + display + " (1920x1080x24, no GPU: OpenGL is Mesa's software rasteriser)";
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// False when some program did not live through its measurement (its ratio is left out).
bool printFigures() {
    std::printf(
        "\nHow it was measured: %s; each program ran %.0f s of warm-up, then its CPU time (user + system,\n"
        "all threads, /proc/<pid>/stat) was read over %.0f s; the bare loop copies one 1136 x 640 picture\n"
        "60 times a second with SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0; the game ran\n"
        "as %s with no SDL setting and a fresh data folder; %u processors.\n",
        displayNote.c_str(), warmupSeconds, measuredSeconds, QUILL_GAME_BINARY, std::thread::hardware_concurrency());
    std::vector<double> lobbyRatios, slotRatios;
    bool complete = true;
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        if (!r.bare.measured || !r.lobby.measured || !r.slot.measured || r.bare.cpu <= 0) {
            std::printf("run %zu: not measured (a program ended early; see /tmp/window_bench.*.log)\n", i + 1);
            complete = false;
            continue;
        }
        lobbyRatios.push_back(r.lobby.cpu / r.bare.cpu);
        slotRatios.push_back(r.slot.cpu / r.bare.cpu);
        auto x = [](const Figure& f) { return f.xserver >= 0 ? f.xserver / f.wall : 0.0; };
        std::printf(
            "run %zu: bare loop %.3f cores (X server %.3f), idle lobby %.3f (X %.3f), slot screen at rest "
            "%.3f (X %.3f)\n",
            i + 1, r.bare.cpu / r.bare.wall, x(r.bare), r.lobby.cpu / r.lobby.wall, x(r.lobby),
            r.slot.cpu / r.slot.wall, x(r.slot));
        std::printf("       idle lobby ratio %.2f (target <= 2), slot screen ratio %.2f (target <= 3)\n",
                    lobbyRatios.back(), slotRatios.back());
    }
    if (!runs.empty() && !runs.back().lobby.drawing.empty())
        std::printf("the game said: %s\n", runs.back().lobby.drawing.c_str());
    if (!lobbyRatios.empty())
        std::printf(
            "median: idle lobby %.2f x the bare loop's CPU (target <= 2), slot screen at rest %.2f x (target "
            "<= 3)\n",
            median(lobbyRatios), median(slotRatios));
    return complete;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--bare-loop") == 0) return bareLoop(std::atof(argv[2]));
    selfPath = fs::canonical("/proc/self/exe").string();
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const bool seconds = std::strcmp(argv[i], "--seconds") == 0, warmup = std::strcmp(argv[i], "--warmup") == 0;
        if ((seconds || warmup) && i + 1 < argc) {
            (seconds ? measuredSeconds : warmupSeconds) = std::atof(argv[i + 1]);
            ++i;
            continue;
        }
        rest.push_back(argv[i]);
    }
    if (const char* display = std::getenv("DISPLAY"); display && *display) {
        displayNote = std::string("the display ") + display + " given in DISPLAY";
    } else if (!startXvfb()) {
        std::fprintf(stderr, "no display: DISPLAY is unset and Xvfb could not be started (apt-get install xvfb)\n");
        return 1;
    }
    std::printf("load average at the start %s\n", loadAverage().c_str());
    bench::addDefaultRepetitions(rest, 3, false);
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const bool complete = printFigures();
    if (xserver) {
        kill(xserver, SIGTERM);
        waitpid(xserver, nullptr, 0);
    }
    return complete ? 0 : 1;
}
