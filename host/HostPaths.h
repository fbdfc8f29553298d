#pragma once
// Where the desktop game reads its resources and writes its progress.
#include <string>

#include "host/HostOptions.h"

namespace host {

// --resources, else the resources found from the program's own folder: the installed
// layout (<prefix>/bin/quillreels beside <prefix>/share/quillreels/resources), then the
// build tree's (bin/ beside the generated resources/). No absolute path is built in, so
// an installed or unpacked copy runs wherever it lies. When none exists, the installed
// place, with a log line.
std::string resourceDirectory(const HostOptions& options);
// --data-dir, else the per-user preference directory SDL names; with a trailing '/'.
// Empty when neither can be had.
std::string writableDirectory(const HostOptions& options);

}  // namespace host
