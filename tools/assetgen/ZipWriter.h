#pragma once
// Writes a machine package: a zip whose files sit at its top level, in the order
// given, with a fixed time stamp so the same files always give the same bytes (and
// so the same MD5 in the slot list from one build to the next).
#include <filesystem>
#include <vector>

namespace assetgen {

class ZipWriter {
public:
    // Replaces `zipPath`; false with a log line when a file cannot be read or written.
    static bool write(const std::filesystem::path& zipPath, const std::vector<std::filesystem::path>& files);
};

}  // namespace assetgen
