#pragma once
// The MD5 of a file as 32 lower-case hexadecimal digits, the form the slot list and
// the registry carry.
#include <filesystem>
#include <string>

namespace assetgen {

// Empty (with a log line) when the file cannot be read.
std::string fileMd5(const std::filesystem::path& path);

}  // namespace assetgen
