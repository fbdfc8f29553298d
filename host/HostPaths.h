#pragma once
// Where the desktop game reads its resources and writes its progress.
#include <string>

#include "host/HostOptions.h"

namespace host {

// --resources, else the build tree's generated resources, else the installed ones
// (<prefix>/share/quillreels/resources beside the binary's bin/). The first that exists;
// when none does, the build tree's, with a log line.
std::string resourceDirectory(const HostOptions& options);
// --data-dir, else the per-user preference directory SDL names; with a trailing '/'.
// Empty when neither can be had.
std::string writableDirectory(const HostOptions& options);

}  // namespace host
