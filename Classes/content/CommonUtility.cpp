#include "Classes/content/CommonUtility.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <minizip/unzip.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/net/TransferPolicy.h"

namespace fs = std::filesystem;

namespace {

std::string writablePath() {
    return engine::FileUtils::shared().getWritablePath();
}

}  // namespace

// ---- Paths and files -------------------------------------------------------------

std::string slotFilePath(const std::string& name, int slotID) {
    return writablePath() + "Slot" + std::to_string(slotID) + "/" + name;
}

namespace {

// One folder, 0755; true when it exists as a folder afterwards.
bool makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    int error = errno;
    std::error_code ec;
    return error == EEXIST && fs::is_directory(path, ec);
}

}  // namespace

bool createDirectory(const std::string& path) {
    if (makeFolder(path)) return true;
    engine::log("can not create directory %s", path.c_str());
    return false;
}

bool deleteFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    return !fs::exists(path, ec);
}

// ---- Checksums -------------------------------------------------------------------

std::string getFileMD5(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    bool ok = context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) == 1;
    std::vector<unsigned char> block(1 << 20);
    while (ok) {
        ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = EVP_DigestUpdate(context.get(), block.data(), static_cast<size_t>(n)) == 1;
    }
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
    return lowerHex(digest, length);
}

std::string lowerHex(const unsigned char* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

// ---- Unpacking -------------------------------------------------------------------
//
// A package comes from the network, so its names and sizes are outside input. The
// whole central directory is checked before anything is written, and the bytes
// actually inflated are counted against the sizes it declared, so a lying header
// cannot write more than the limits either.

namespace {

constexpr size_t kMaxNameBytes = 511;
constexpr size_t kCopyBlockBytes = 8192;

struct EntryPlan {
    std::string name;
    bool isDirectory = false;
    uint64_t unpackedSize = 0;
};

using ZipHandle = std::unique_ptr<void, decltype(&unzClose)>;

// A name fit for the log: control characters and NUL shown as "?".
std::string printable(std::string name) {
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return name;
}

bool isSymlinkEntry(const unz_file_info64& info) {
    constexpr uLong kMadeOnUnix = 3;
    uLong mode = info.external_fa >> 16;
    return (info.version >> 8) == kMadeOnUnix && (mode & S_IFMT) == S_IFLNK;
}

void removeTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

bool existsAtAll(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Creates the folders of `relative` below `root` that are missing, each 0755; an
// empty root takes `relative` as a path of its own.
bool makeFoldersBelow(const std::string& root, const std::string& relative) {
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
        if (slash == 0) continue;
        const std::string folder = relative.substr(0, slash);
        if (!makeFolder(root.empty() ? folder : root + "/" + folder)) return false;
    }
    return true;
}

// Reads and checks every entry; false (with the reason) when the package must be refused.
bool planEntries(unzFile zip, const UnzipLimits& limits, std::vector<EntryPlan>& plan, std::string& reason) {
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        reason = "can not read its global info";
        return false;
    }
    if (global.number_entry > limits.maxEntries) {
        reason = std::to_string(global.number_entry) + " entries, more than " + std::to_string(limits.maxEntries);
        return false;
    }
    std::set<std::string> seen;
    uint64_t total = 0;
    for (int status = unzGoToFirstFile(zip); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(zip)) {
        if (status != UNZ_OK) {
            reason = "can not read next file";
            return false;
        }
        unz_file_info64 info;
        char name[kMaxNameBytes + 1] = {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            reason = "can not read file info";
            return false;
        }
        // The name as stored, NUL bytes and all: a NUL must not cut it short.
        EntryPlan entry{std::string(name, std::min<size_t>(info.size_filename, kMaxNameBytes)), false,
                        info.uncompressed_size};
        auto refuse = [&](const char* why) {
            reason = "entry \"" + printable(entry.name) + "\" has " + why;
            return false;
        };
        if (info.size_filename > kMaxNameBytes) return refuse("a name too long");
        if (const char* why = MachineFolder::unsafeNameReason(entry.name)) return refuse(why);
        if (isSymlinkEntry(info)) return refuse("a symbolic link");
        entry.isDirectory = entry.name.back() == '/';
        std::string key = entry.isDirectory ? entry.name.substr(0, entry.name.size() - 1) : entry.name;
        if (!seen.insert(key).second) return refuse("a duplicate name");
        if (info.uncompressed_size > 0 &&
            (info.compressed_size == 0 || info.uncompressed_size > limits.maxCompressionRatio * info.compressed_size)) {
            return refuse("a compression ratio too high");
        }
        total += info.uncompressed_size;
        if (total > limits.maxUnpackedBytes) return refuse("more unpacked bytes than allowed");
        plan.push_back(std::move(entry));
    }
    return true;
}

// Writes the current entry to `target`, never more than it declared.
bool extractEntry(unzFile zip, const EntryPlan& entry, const std::string& target, std::string& reason) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        reason = "can not open file " + entry.name;
        return false;
    }
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!out) {
        if (fd >= 0) ::close(fd);
        reason = "can not open destination file " + target;
        unzCloseCurrentFile(zip);
        return false;
    }
    char block[kCopyBlockBytes];
    uint64_t written = 0;
    bool ok = true;
    for (;;) {
        int n = unzReadCurrentFile(zip, block, sizeof block);
        if (n < 0) {
            reason = "can not read zip file " + entry.name + ", error code is " + std::to_string(n);
            ok = false;
            break;
        }
        if (n == 0) break;
        written += static_cast<uint64_t>(n);
        if (written > entry.unpackedSize) {
            reason = "entry \"" + entry.name + "\" is larger than it declared";
            ok = false;
            break;
        }
        if (std::fwrite(block, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
            reason = "can not write " + target;
            ok = false;
            break;
        }
    }
    ok = std::fclose(out) == 0 && ok;
    // Closing checks the CRC of everything read.
    int closed = unzCloseCurrentFile(zip);
    if (ok && closed != UNZ_OK) {
        reason = "can not read zip file " + entry.name + ", error code is " + std::to_string(closed);
        ok = false;
    }
    if (ok && written != entry.unpackedSize) {
        reason = "entry \"" + entry.name + "\" is shorter than it declared";
        ok = false;
    }
    return ok;
}

bool extractAll(unzFile zip, const std::vector<EntryPlan>& plan, const std::string& directory,
                std::map<std::string, uint64_t>& files, std::string& reason) {
    size_t index = 0;
    for (int status = unzGoToFirstFile(zip); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip), ++index) {
        if (status != UNZ_OK || index >= plan.size()) {
            reason = "can not read next file";
            return false;
        }
        const EntryPlan& entry = plan[index];
        const std::string& name = entry.name;
        // A file's folders normally come as their own entries first; packages made
        // without them unpack just as well.
        if (!makeFoldersBelow(directory, name)) {
            reason = "can not create the folders of " + name;
            return false;
        }
        if (entry.isDirectory) continue;
        if (!extractEntry(zip, entry, directory + "/" + name, reason)) return false;
        files[name] = entry.unpackedSize;
    }
    return true;
}

}  // namespace

bool unzip(const std::string& zipPath, const std::string& directory, const UnzipLimits& limits,
           std::map<std::string, uint64_t>* files, std::string* reason) {
    std::string why;
    auto fail = [&](std::string text) {
        if (reason) *reason = std::move(text);
        return false;
    };
    ZipHandle zip(unzOpen64(zipPath.c_str()), unzClose);
    if (!zip) return fail("can not open downloaded zip file " + zipPath);
    std::vector<EntryPlan> plan;
    if (!planEntries(zip.get(), limits, plan, why)) return fail(why);
    if (existsAtAll(directory)) return fail(directory + " exists already");
    std::error_code ec;
    const fs::path parent = fs::path(directory).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec) && !makeFoldersBelow("", parent.string() + "/"))
        return fail("can not create the folders of " + directory);
    if (!makeFolder(directory)) return fail("can not create " + directory);

    engine::log("start uncompressing");
    std::map<std::string, uint64_t> written;
    if (!extractAll(zip.get(), plan, directory, written, why)) {
        removeTree(directory);
        return fail(why);
    }
    engine::log("end uncompressing");
    if (files) *files = std::move(written);
    return true;
}

// ---- Installs --------------------------------------------------------------------

namespace {

bool isRegularFile(const std::string& path, uint64_t& size) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

// Puts a file of the folder's current version into the new one: a second name for the
// same file where the file system allows it, else a copy.
bool linkOrCopy(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    std::error_code ec;
    return fs::copy_file(from, to, ec) && !ec;
}

// The files of the folder's other package, as the current version holds them. A
// folder from before install records gives everything it holds, under the checksum
// the registry has for the other package.
InstallRecord::Package otherPackageFiles(const MachineFolder& folder, const PackageInstall& install) {
    InstallRecord::Package other;
    if (std::optional<InstallRecord> current = folder.record()) {
        const auto& kept = install.package == MachineFolder::Package::Art ? current->icon : current->art;
        if (kept) other = *kept;
        return other;
    }
    other.md5 = install.otherPackageMD5;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder.path(), ec))) return other;
    for (auto it = fs::recursive_directory_iterator(folder.path(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        std::string name = fs::relative(it->path(), folder.path(), ec).string();
        if (name != MachineFolder::kRecordName) other.files[name] = 0;
    }
    return other;
}

// Joins the other package's files to the staged version, except those the new package
// replaces; what came along goes into `record`.
bool carryOverOtherPackage(const MachineFolder& folder, const PackageInstall& install,
                           const std::map<std::string, uint64_t>& unpacked, InstallRecord& record,
                           std::string& reason) {
    const InstallRecord::Package other = otherPackageFiles(folder, install);
    InstallRecord::Package carried;
    carried.md5 = other.md5;
    const std::string staging = folder.stagingPath();
    for (const auto& [name, recorded] : other.files) {
        uint64_t size = 0;
        if (unpacked.count(name) || MachineFolder::unsafeNameReason(name) ||
            !isRegularFile(folder.path() + "/" + name, size) || existsAtAll(staging + "/" + name))
            continue;
        if (!makeFoldersBelow(staging, name) || !linkOrCopy(folder.path() + "/" + name, staging + "/" + name)) {
            reason = "can not carry " + name + " over to the new version";
            return false;
        }
        carried.files[name] = size;
    }
    if (!other.files.empty()) {
        (install.package == MachineFolder::Package::Art ? record.icon : record.art) = std::move(carried);
    }
    return true;
}

// Moves the staged version in: the current one (or an empty stand-in) aside first.
bool swapIn(const MachineFolder& folder, std::string& reason) {
    const std::string& path = folder.path();
    const std::string previous = folder.previousPath();
    if (existsAtAll(previous)) {
        // Left by an install whose registry save failed (the folder holds the newer
        // version then), or by a swap the start's recovery could not undo.
        if (existsAtAll(path)) {
            removeTree(previous);
        } else if (::rename(previous.c_str(), path.c_str()) != 0) {
            reason = "can not move " + previous + " back";
            return false;
        }
    }
    const bool hadFolder = existsAtAll(path);
    if (hadFolder ? ::rename(path.c_str(), previous.c_str()) != 0 : ::mkdir(previous.c_str(), 0755) != 0) {
        reason = std::string("can not move the current version aside: ") + std::strerror(errno);
        return false;
    }
    if (::rename(folder.stagingPath().c_str(), path.c_str()) != 0) {
        reason = std::string("can not move the new version in: ") + std::strerror(errno);
        if (hadFolder) {
            ::rename(previous.c_str(), path.c_str());
        } else {
            ::rmdir(previous.c_str());
        }
        return false;
    }
    return true;
}

}  // namespace

bool installPackage(const std::string& zipPath, const PackageInstall& install, std::string* reason) {
    const MachineFolder folder(install.slotID);
    const std::string staging = folder.stagingPath();
    std::string why;
    auto fail = [&](std::string text) {
        removeTree(staging);
        if (reason) *reason = std::move(text);
        return false;
    };
    removeTree(staging);  // what an install that did not finish left
    std::map<std::string, uint64_t> unpacked;
    if (!unzip(zipPath, staging, install.limits, &unpacked, &why)) return fail(why);
    // The record is the folder's own; a package that brings one would forge it.
    if (unpacked.count(MachineFolder::kRecordName)) return fail(std::string("it holds ") + MachineFolder::kRecordName);
    InstallRecord record;
    if (!carryOverOtherPackage(folder, install, unpacked, record, why)) return fail(why);
    (install.package == MachineFolder::Package::Art ? record.art : record.icon) =
        InstallRecord::Package{install.md5, std::move(unpacked)};
    if (!MachineFolder::writeRecord(staging, record)) return fail("can not write the install record");
    if (!swapIn(folder, why)) return fail(why);

    // The previous version goes only once the registry knows of the new one; until
    // then a start after a kill finds both and brings the registry up to date.
    if (install.recordInRegistry && !install.recordInRegistry()) {
        engine::log("installPackage: the registry was not saved; %s stays until the next start",
                    folder.previousPath().c_str());
        return true;
    }
    removeTree(folder.previousPath());
    return true;
}

// ---- Transfers -------------------------------------------------------------------

namespace {

struct TransferState {
    CURL* handle = nullptr;
    FILE* file = nullptr;
    const DownloadListener* listener = nullptr;
    int slotID = 0;
    uint64_t maxBytes = 0;
    uint64_t written = 0;
    curl_off_t lastReported = -1;
    engine::TransferPolicy policy;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // Why a callback ended the transfer.
    std::string refusal;
};

size_t writeBlock(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t n = size * count;
    // Never more than the server declared, nor than a package may be.
    curl_off_t declared = -1;
    curl_easy_getinfo(state->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    uint64_t limit = state->maxBytes;
    if (declared >= 0) limit = std::min(limit, static_cast<uint64_t>(declared));
    if (state->written + n > limit) {
        state->refusal = "the package is larger than " + std::to_string(limit) + " bytes";
        return 0;  // ends the transfer with a write error
    }
    state->written += n;
    return std::fwrite(data, 1, n, state->file);
}

int reportProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto* state = static_cast<TransferState*>(user);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - state->start;
    if (state->policy.isTooSlowOnAverage(elapsed.count(), static_cast<double>(received))) {
        state->refusal = state->policy.tooSlowReason();
        return 1;
    }
    if (received != state->lastReported && state->listener->onProgress) {
        state->lastReported = received;
        state->listener->onProgress(static_cast<double>(received), static_cast<double>(total), state->slotID);
    }
    return 0;
}

void postFinished(const DownloadListener& listener, bool succeeded, int slotID, std::string reason) {
    if (!listener.onFinished) return;
    engine::MainThreadQueue::shared().post([done = listener.onFinished, succeeded, slotID, reason = std::move(reason)] {
        done(succeeded, slotID, reason);
    });
}

// Why a finished transfer is no package, or empty when it is one.
std::string transferFailure(CURL* handle, CURLcode code, const TransferState& state, const char* errorText) {
    if (!state.refusal.empty()) return state.refusal;
    if (code == CURLE_FILESIZE_EXCEEDED)
        return "the server declares more than the " + std::to_string(state.maxBytes) + " bytes a package may have";
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_HTTP_RETURNED_ERROR || (code == CURLE_OK && status != 200))
        return "the server answered HTTP " + std::to_string(status);
    if (code != CURLE_OK) return errorText[0] ? errorText : curl_easy_strerror(code);
    return {};
}

}  // namespace

void download(const std::string& url, const std::string& path, int slotID, DownloadListener listener,
              uint64_t maxBytes) {
    engine::log("SlotUpdate:download: will download %s for slotID %d, save to %s", url.c_str(), slotID, path.c_str());
    std::thread([url, path, slotID, maxBytes, listener = std::move(listener)] {
        downloadSync(url, path, slotID, listener, maxBytes);
    }).detach();
}

void downloadSync(const std::string& url, const std::string& path, int slotID, const DownloadListener& listener,
                  uint64_t maxBytes) {
    TransferState state;
    state.listener = &listener;
    state.slotID = slotID;
    state.maxBytes = maxBytes;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    state.file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!state.file) {
        if (fd >= 0) ::close(fd);
        postFinished(listener, false, slotID, "can not create file " + path);
        return;
    }
    // Packages run to tens of megabytes: write them in large blocks.
    std::vector<char> fileBuffer(1 << 20);
    std::setvbuf(state.file, fileBuffer.data(), _IOFBF, fileBuffer.size());
    engine::ensureCurlInitialised();
    state.handle = curl_easy_init();
    if (!state.handle) {
        std::fclose(state.file);
        deleteFile(path);
        postFinished(listener, false, slotID, "can not init curl");
        return;
    }
    engine::log("start downloading package %s", url.c_str());
    char errorText[CURL_ERROR_SIZE] = {};
    state.policy = engine::TransferPolicy::current();
    state.policy.applyTo(state.handle);
    curl_easy_setopt(state.handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(state.handle, CURLOPT_ERRORBUFFER, errorText);
    // An error page is no package: it is refused before a byte of it is written.
    curl_easy_setopt(state.handle, CURLOPT_FAILONERROR, 1L);
    // So is an answer that declares more than a package may have.
    curl_easy_setopt(state.handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_easy_setopt(state.handle, CURLOPT_WRITEFUNCTION, writeBlock);
    curl_easy_setopt(state.handle, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(state.handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(state.handle, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(state.handle, CURLOPT_XFERINFODATA, &state);

    CURLcode code = curl_easy_perform(state.handle);
    std::string failure = transferFailure(state.handle, code, state, errorText);
    curl_easy_cleanup(state.handle);
    bool written = std::fclose(state.file) == 0;
    if (failure.empty() && !written) failure = "can not write " + path;
    if (!failure.empty()) {
        // The failure is logged once, with this reason, by whoever started the transfer.
        deleteFile(path);  // nothing refused stays behind
        postFinished(listener, false, slotID, failure);
        return;
    }
    postFinished(listener, true, slotID, {});
    engine::log("succeed downloading package %s", url.c_str());
}

// ---- Preloaded machines ----------------------------------------------------------

bool unzipInsideApk(const std::string& packagedPath, const std::string& copyName, const PackageInstall& install) {
    engine::log("Writable path: %s", writablePath().c_str());
    const std::string copyPath = writablePath() + copyName;
    auto& files = engine::FileUtils::shared();
    auto bytes = files.readFile(files.fullPathForFilename(packagedPath));
    if (!bytes) return false;
    engine::log("coping zip from apk to %s", copyPath.c_str());
    if (!engine::replaceFileAtomically(copyPath, *bytes)) return false;
    engine::log("successfully copied zip from apk to %s", copyPath.c_str());
    std::string reason;
    const bool installed = installPackage(copyPath, install, &reason);
    if (!installed) engine::log("unzipInsideApk: %s was not installed: %s", packagedPath.c_str(), reason.c_str());
    deleteFile(copyPath);
    return installed;
}

void installPreloadedSlot() {
    GameDataManager* registry = GameDataManager::sharedGameDataManager();
    const int count = registry->getSlotlistCount();
    if (count == 0) return;
    engine::String* baseDirectory = Game::sharedGame()->getbaseDirectory();
    const std::string base = baseDirectory ? baseDirectory->getString() : "iPhone";
    auto& files = engine::FileUtils::shared();
    for (int i = 0; i < count; ++i) {
        if (!registry->getisSlotPerloaded(i)) continue;
        const int slotID = registry->getSlotID(i);
        const std::string name = "Slot" + std::to_string(slotID);
        const std::string artPackage = base + "/" + name + ".zip";
        const std::string iconPackage = base + "/" + name + "Icon.zip";
        engine::String* stored = registry->getMD5(i);
        const std::string existing = stored ? stored->getString() : std::string();
        const std::string packaged = getFileMD5(files.fullPathForFilename(artPackage));
        engine::log("SUPERMD5 existing md5: %s", existing.c_str());
        engine::log("SUPERMD5 file md5: %s", packaged.c_str());
        if (packaged.empty()) {
            engine::log("installPreloadedSlot: %s is not in the application package", artPackage.c_str());
            continue;
        }
        const std::string directory = writablePath() + name;
        const bool exists = files.isDirectoryExist(directory);
        // An unchanged machine is skipped, not the end of the pass: a new version of
        // the application may change any preloaded machine, not only the first.
        if (exists && existing == packaged) {
            engine::log("%s directory exist and MD5 same", directory.c_str());
            continue;
        }
        if (exists) {
            engine::log("%s directory exist but MD5 different. Will overwrite.", directory.c_str());
        } else {
            engine::log("creating directory %s", directory.c_str());
        }
        PackageInstall art;
        art.slotID = slotID;
        art.md5 = packaged;
        art.recordInRegistry = [registry, i, &packaged] {
            registry->setisInstalled(i, true);
            registry->setMD5(i, packaged);
            return registry->flush();
        };
        // A package that does not go in says why; the machine stays as it was.
        unzipInsideApk(artPackage, name + ".zip", art);
        // The lobby card's picture comes with the icon package, so it goes in either way.
        const std::string iconMD5 = getFileMD5(files.fullPathForFilename(iconPackage));
        if (iconMD5.empty()) {
            engine::log("installPreloadedSlot: %s is not in the application package", iconPackage.c_str());
            continue;
        }
        PackageInstall icon;
        icon.slotID = slotID;
        icon.package = MachineFolder::Package::Icon;
        icon.md5 = iconMD5;
        icon.otherPackageMD5 = packaged;
        unzipInsideApk(iconPackage, name + "Icon.zip", icon);
    }
}
