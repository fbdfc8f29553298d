#pragma once
// Runs a helper program (sox, espeak-ng, lame) with a fixed argument list: no shell
// is involved, so words from recipes can never become commands.
#include <string>
#include <vector>

namespace assetgen {

class ProgramRunner {
public:
    // True when the program ran and exited with status 0; its output is discarded
    // unless it fails, when the last lines of its error output are logged.
    static bool run(const std::vector<std::string>& argv);
    // Whether `program` can be found on PATH.
    static bool available(const std::string& program);
};

}  // namespace assetgen
