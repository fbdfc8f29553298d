#pragma once
// Replacing a file so that a crash or a kill at any moment leaves either the old
// or the new content, never a torn or empty file: write a temporary file beside
// it, fsync it, rename it over the target, fsync the directory. A new file is made
// 0644 (less under the umask), never writable by others.
#include <string>
#include <string_view>

namespace engine {

// False, with a log line naming the path and the reason, when any step fails; the
// old file is then untouched and the temporary removed.
[[nodiscard]] bool replaceFileAtomically(const std::string& path, std::string_view content);

// Removes the temporaries that writers of `path` left behind when they were killed
// mid-write (their process is gone); returns how many were removed.
int removeLeftoverTemporaries(const std::string& path);

}  // namespace engine
