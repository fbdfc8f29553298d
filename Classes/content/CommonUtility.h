#pragma once
// Content handling shared by the package updater and the preloaded install:
// machine file paths, package transfers, checksums and unpacking.
//
// Index
//   Paths and files     slotFilePath, createDirectory, deleteFile
//   Checksums           getFileMD5
//   Unpacking           unzip, UnzipLimits
//   Transfers           download, downloadSync, DownloadListener
//   Preloaded machines  unzipInsideApk, installPreloadedSlot
#include <cstdint>
#include <functional>
#include <string>

// ---- Paths and files -------------------------------------------------------------

// The full path of a machine's file: the writable directory, "Slot<n>/", the name.
// Every screen loads machine art and sounds through it.
std::string slotFilePath(const std::string& name, int slotID);
// Creates one directory with mode 0777 (the file-creation mask cleared meanwhile);
// true when it was created or already exists as a directory.
bool createDirectory(const std::string& path);
// Removes a file; true when it is gone afterwards.
bool deleteFile(const std::string& path);

// ---- Checksums -------------------------------------------------------------------

// The file's MD5 as 32 lower-case hexadecimal digits; empty when it cannot be read.
std::string getFileMD5(const std::string& path);

// ---- Unpacking -------------------------------------------------------------------

// What a package may hold before it is refused as hostile.
struct UnzipLimits {
    uint64_t maxEntries = 10000;
    uint64_t maxUnpackedBytes = 512ull * 1024 * 1024;
    // Unpacked size over packed size of any one entry.
    uint64_t maxCompressionRatio = 200;
};

// Unpacks a zip into `directory` (created when missing) and returns whether every
// entry was written. The whole package is refused, and `directory` left as it was,
// for an absolute name, a parent step ("..", also with backslashes), a symlink, a
// duplicate name, a name over 511 bytes, or more than the limits allow; entries are
// unpacked into a staging directory beside `directory` and moved in only when all
// of them were written and passed their CRC check. Top-level entries replace what
// `directory` holds under the same name; everything else there stays (the icon and
// the machine package share one directory).
bool unzip(const std::string& zipPath, const std::string& directory, const UnzipLimits& limits = {});

// ---- Transfers -------------------------------------------------------------------

// Where a package transfer reports. `onProgress` runs on the worker thread (it must
// only store numbers and post); `onFinished` is posted to the main thread.
struct DownloadListener {
    std::function<void(double received, double total, int slotID)> onProgress;
    std::function<void(bool succeeded, int slotID)> onFinished;
};

// Logs the request and runs downloadSync on a new detached worker thread.
void download(const std::string& url, const std::string& path, int slotID, DownloadListener listener);
// Fetches `url` into `path` (truncated first) under the process's transfer policy
// (TLS verification, CA file, stall limit), then posts the outcome. A transfer that
// ends with an answer, whatever its status, has succeeded: the caller's checksum
// test rejects an error page. A file that cannot be created, or a handle that cannot
// be set up, reports a failure too, so the caller's queue never waits for ever.
void downloadSync(const std::string& url, const std::string& path, int slotID, const DownloadListener& listener);

// ---- Preloaded machines ----------------------------------------------------------

// Copies a packaged zip into the writable directory as `copyName`, unpacks it into
// `directory`, deletes the copy and returns the unpack result.
bool unzipInsideApk(const std::string& packagedPath, const std::string& copyName, const std::string& directory);
// Unpacks the machines that ship inside the application ("isSlotPerloaded" in the
// registry): for machine n the packaged "Slot<n>.zip" and "Slot<n>Icon.zip" go into
// the machine's directory whenever the directory is missing or the art package's
// MD5 differs from the registry's, and the registry is flushed after each machine.
// A machine counts as installed only when its art package unpacked; one that did
// not (or whose package is missing) is logged and tried again at the next start.
void installPreloadedSlot();
