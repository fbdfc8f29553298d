#pragma once
// A picture list: one picture a line, its file name, its template and its parameters.
//
//   # comment
//   define gold TOP=#ffd75e BOTTOM=#b8730c        a named set of parameters
//   OK.png  pill  use=green W=220 H=86 WORD=OK     a picture
//
// Values with blanks are quoted: WORD="FREE SPIN". `use=a,b` merges defined sets in
// order before the line's own parameters. Lines are read with `base` underneath, so a
// machine's theme fills what a line leaves open.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/assetgen/Params.h"

namespace assetgen {

struct PictureEntry {
    std::string name;
    std::string templateName;
    Params params;
};

class Manifest {
public:
    // The entries of a file, or nothing (with a log line naming the line) when it is
    // missing or malformed.
    static std::optional<std::vector<PictureEntry>> read(const std::filesystem::path& path, const Params& base = {});
    // `key=value` lines into parameters (a machine's theme file).
    static std::optional<Params> readParams(const std::filesystem::path& path);
    // Splits a line into words, honouring double quotes; nothing when a quote is open.
    static std::optional<std::vector<std::string>> split(const std::string& line);
};

}  // namespace assetgen
