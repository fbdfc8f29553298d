#pragma once
// Content handling shared by the package updater and the preloaded install:
// machine file paths, package transfers, checksums, unpacking and installs.
//
// Index
//   Paths and files     slotFilePath, createDirectory, deleteFile
//   Checksums           getFileMD5, lowerHex
//   Unpacking           unzip, UnzipLimits
//   Installs            installPackage, PackageInstall
//   Transfers           download, downloadSync, DownloadListener, kMaxPackageBytes
//   Preloaded machines  unzipInsideApk, installPreloadedSlot
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "Classes/core/MachineFolder.h"

// ---- Paths and files -------------------------------------------------------------

// The full path of a machine's file: the writable directory, "Slot<n>/", the name.
// Every screen loads machine art and sounds through it.
std::string slotFilePath(const std::string& name, int slotID);
// Creates one directory with mode 0755 (less under the umask), never writable by
// others; true when it was created or already exists as a directory.
bool createDirectory(const std::string& path);
// Removes a file; true when it is gone afterwards.
bool deleteFile(const std::string& path);

// ---- Checksums -------------------------------------------------------------------

// The file's MD5 as 32 lower-case hexadecimal digits; empty when it cannot be read.
std::string getFileMD5(const std::string& path);
// Bytes as lower-case hexadecimal digits, two a byte (digests, nonces, secrets).
std::string lowerHex(const unsigned char* bytes, size_t count);

// ---- Unpacking -------------------------------------------------------------------

// What a package may hold before it is refused as hostile.
struct UnzipLimits {
    uint64_t maxEntries = 10000;
    uint64_t maxUnpackedBytes = 512ull * 1024 * 1024;
    // Unpacked size over packed size of any one entry.
    uint64_t maxCompressionRatio = 200;
};

// Unpacks a zip into `directory`, which must not exist yet: it is created (with any
// missing parents), with folders 0755 and files 0644 (less under the umask). True when every entry was
// written and passed its CRC check; `files` (when given) then lists every file with
// its size. The whole package is refused, and nothing left behind, for a name that is
// unsafe (MachineFolder::unsafeNameReason), over 511 bytes or given twice, a symlink,
// or more than the limits allow. `reason` (when given) says why it failed.
bool unzip(const std::string& zipPath, const std::string& directory, const UnzipLimits& limits = {},
           std::map<std::string, uint64_t>* files = nullptr, std::string* reason = nullptr);

// ---- Installs --------------------------------------------------------------------

// One verified package to become the new version of a machine's folder.
struct PackageInstall {
    int slotID = 0;
    MachineFolder::Package package = MachineFolder::Package::Art;
    // The package's checksum, kept in the folder's record.
    std::string md5;
    // The registry's checksum of the folder's other package: a folder from before
    // install records has no record of it.
    std::string otherPackageMD5;
    // Runs once the new version is in the folder: records it in the registry and
    // answers whether the registry was saved. Until it has, the previous version is
    // kept aside, so a start after a kill can tell which one the registry holds.
    std::function<bool()> recordInRegistry;
    UnzipLimits limits;
};

// Installs a package as a new version of its machine's folder (see MachineFolder):
// unpacked into the staging folder, joined there by the files of the folder's other
// package, then swapped in by renames. A folder from before install records keeps
// every file the package does not replace. On failure (false, with `reason`) the
// folder holds the previous version, untouched, and nothing is left in staging.
bool installPackage(const std::string& zipPath, const PackageInstall& install, std::string* reason = nullptr);

// ---- Transfers -------------------------------------------------------------------

// A package larger than this is refused, however much its server declares.
constexpr uint64_t kMaxPackageBytes = 256ull * 1024 * 1024;

// Where a package transfer reports. `onProgress` runs on the worker thread (it must
// only store numbers and post); `onFinished` is posted to the main thread, with why
// the transfer failed when it did.
struct DownloadListener {
    std::function<void(double received, double total, int slotID)> onProgress;
    std::function<void(bool succeeded, int slotID, const std::string& reason)> onFinished;
};

// Logs the request and runs downloadSync on a new detached worker thread.
void download(const std::string& url, const std::string& path, int slotID, DownloadListener listener,
              uint64_t maxBytes = kMaxPackageBytes);
// Fetches `url` into `path` (truncated first, mode 0644) under the process's transfer
// policy (TLS verification, CA file, https-only redirects, stall and average-speed
// limits), then posts the outcome. Only an HTTP 200 answer succeeds. An answer that
// declares more than `maxBytes` is refused before it is written, and one that sends
// more than it declared or than `maxBytes` as soon as it does. A failed transfer
// leaves no file behind; a file that cannot be created, or a handle that cannot be
// set up, is a failure too, so the caller's queue never waits for ever.
void downloadSync(const std::string& url, const std::string& path, int slotID, const DownloadListener& listener,
                  uint64_t maxBytes = kMaxPackageBytes);

// ---- Preloaded machines ----------------------------------------------------------

// Copies a packaged zip into the writable directory as `copyName`, installs it
// (installPackage), deletes the copy and returns the install result.
bool unzipInsideApk(const std::string& packagedPath, const std::string& copyName, const PackageInstall& install);
// Installs the machines that ship inside the application ("isSlotPerloaded" in the
// registry): for machine n the packaged "Slot<n>.zip" and "Slot<n>Icon.zip", whenever
// the machine's folder is missing or the art package's MD5 differs from the
// registry's. A machine counts as installed only when its art package went in; the
// registry is flushed after each one. One that did not (or whose package is missing)
// is logged and tried again at the next start.
void installPreloadedSlot();
