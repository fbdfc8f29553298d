#pragma once
// Benchmark programs whose figures compare runs repeat each run, unless the command line
// chooses its own repetitions; interleaved at random, every benchmark meets the same
// moments of a shared machine's load.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

// Adds the repetition flags to a program's arguments (before benchmark::Initialize).
inline void addDefaultRepetitions(std::vector<char*>& args, int repetitions, bool interleaved) {
    if (std::any_of(args.begin(), args.end(), [](const char* a) { return a && std::strstr(a, "repetitions"); })) return;
    static std::string count, interleave = "--benchmark_enable_random_interleaving=true";
    count = "--benchmark_repetitions=" + std::to_string(repetitions);
    args.push_back(count.data());
    if (interleaved) args.push_back(interleave.data());
}

}  // namespace bench
