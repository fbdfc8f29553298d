#include "Classes/content/CommonUtility.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <minizip/unzip.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Classes/core/Game.h"
#include "Classes/core/GameDataManager.h"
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

bool createDirectory(const std::string& path) {
    mode_t previous = umask(0);
    int result = mkdir(path.c_str(), 0777);
    int error = errno;
    umask(previous);
    if (result == 0) return true;
    std::error_code ec;
    if (error == EEXIST && fs::is_directory(path, ec)) return true;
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
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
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

// Why a name may not be unpacked, or nullptr when it is safe.
const char* unsafeNameReason(const std::string& name) {
    if (name.empty()) return "an empty name";
    if (name[0] == '/' || name[0] == '\\') return "an absolute name";
    if (name.size() > 1 && name[1] == ':') return "an absolute name";
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return "a parent step";
        start = end + 1;
    }
    return nullptr;
}

bool isSymlinkEntry(const unz_file_info64& info) {
    constexpr uLong kMadeOnUnix = 3;
    uLong mode = info.external_fa >> 16;
    return (info.version >> 8) == kMadeOnUnix && (mode & S_IFMT) == S_IFLNK;
}

// Reads and checks every entry; false (logged) when the package must be refused.
bool planEntries(unzFile zip, const std::string& zipPath, const UnzipLimits& limits, std::vector<EntryPlan>& plan) {
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        engine::log("can not read file global info of %s", zipPath.c_str());
        return false;
    }
    if (global.number_entry > limits.maxEntries) {
        engine::log("CommonUtility::unzip refusing %s: %llu entries", zipPath.c_str(),
                    static_cast<unsigned long long>(global.number_entry));
        return false;
    }
    std::set<std::string> seen;
    uint64_t total = 0;
    for (int status = unzGoToFirstFile(zip); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(zip)) {
        if (status != UNZ_OK) {
            engine::log("can not read next file");
            return false;
        }
        unz_file_info64 info;
        char name[kMaxNameBytes + 1] = {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            engine::log("can not read file info");
            return false;
        }
        auto refuse = [&](const char* why) {
            engine::log("CommonUtility::unzip refusing %s: entry \"%s\" has %s", zipPath.c_str(), name, why);
            return false;
        };
        if (info.size_filename > kMaxNameBytes) return refuse("a name too long");
        EntryPlan entry{name, false, info.uncompressed_size};
        if (const char* why = unsafeNameReason(entry.name)) return refuse(why);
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

bool makeParents(const fs::path& file) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return !ec;
}

// Writes the current entry to `target`, never more than it declared.
bool extractEntry(unzFile zip, const EntryPlan& entry, const std::string& target) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        engine::log("can not open file %s", entry.name.c_str());
        return false;
    }
    // A file's folders normally come as their own entries first; packages made
    // without them unpack just as well.
    FILE* out = makeParents(target) ? std::fopen(target.c_str(), "wb") : nullptr;
    if (!out) {
        engine::log("can not open destination file %s", target.c_str());
        unzCloseCurrentFile(zip);
        return false;
    }
    char block[kCopyBlockBytes];
    uint64_t written = 0;
    bool ok = true;
    for (;;) {
        int n = unzReadCurrentFile(zip, block, sizeof block);
        if (n < 0) {
            engine::log("can not read zip file %s, error code is %d", entry.name.c_str(), n);
            ok = false;
            break;
        }
        if (n == 0) break;
        written += static_cast<uint64_t>(n);
        if (written > entry.unpackedSize) {
            engine::log("CommonUtility::unzip entry \"%s\" is larger than it declared", entry.name.c_str());
            ok = false;
            break;
        }
        if (std::fwrite(block, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
            engine::log("CommonUtility::unzip can not write %s", target.c_str());
            ok = false;
            break;
        }
    }
    ok = std::fclose(out) == 0 && ok;
    // Closing checks the CRC of everything read.
    int closed = unzCloseCurrentFile(zip);
    if (ok && closed != UNZ_OK) {
        engine::log("can not read zip file %s, error code is %d", entry.name.c_str(), closed);
        ok = false;
    }
    return ok && written == entry.unpackedSize;
}

bool extractAll(unzFile zip, const std::vector<EntryPlan>& plan, const std::string& staging) {
    size_t index = 0;
    for (int status = unzGoToFirstFile(zip); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip), ++index) {
        if (status != UNZ_OK || index >= plan.size()) {
            engine::log("can not read next file");
            return false;
        }
        const EntryPlan& entry = plan[index];
        std::string target = staging + "/" + entry.name;
        if (entry.isDirectory) {
            std::error_code ec;
            fs::create_directories(target, ec);
            if (ec) {
                engine::log("can not create directory %s", target.c_str());
                return false;
            }
        } else if (!extractEntry(zip, entry, target)) {
            return false;
        }
    }
    return true;
}

// Moves every top-level entry of `staging` into `directory`, replacing an entry of
// the same name.
bool moveIntoPlace(const std::string& staging, const std::string& directory) {
    std::error_code ec;
    fs::create_directories(directory, ec);
    for (const auto& item : fs::directory_iterator(staging, ec)) {
        fs::path target = fs::path(directory) / item.path().filename();
        if (fs::is_directory(target, ec) && !fs::is_symlink(target, ec)) fs::remove_all(target, ec);
        fs::rename(item.path(), target, ec);
        if (ec) {
            engine::log("CommonUtility::unzip can not move %s into %s: %s", item.path().c_str(), directory.c_str(),
                        ec.message().c_str());
            return false;
        }
    }
    return !ec;
}

}  // namespace

bool unzip(const std::string& zipPath, const std::string& directory, const UnzipLimits& limits) {
    ZipHandle zip(unzOpen64(zipPath.c_str()), unzClose);
    if (!zip) {
        engine::log("can not open downloaded zip file %s", zipPath.c_str());
        return false;
    }
    std::vector<EntryPlan> plan;
    if (!planEntries(zip.get(), zipPath, limits, plan)) return false;

    engine::log("start uncompressing");
    std::string dir = directory;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::string staging = dir + ".unpacking";
    std::error_code ec;
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    bool ok = !ec && extractAll(zip.get(), plan, staging) && moveIntoPlace(staging, dir);
    fs::remove_all(staging, ec);
    if (ok) engine::log("end uncompressing");
    return ok;
}

// ---- Transfers -------------------------------------------------------------------

namespace {

struct TransferState {
    FILE* file = nullptr;
    const DownloadListener* listener = nullptr;
    int slotID = 0;
    curl_off_t lastReported = -1;
};

size_t writeBlock(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    return std::fwrite(data, size, count, state->file) * size;
}

int reportProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto* state = static_cast<TransferState*>(user);
    if (received != state->lastReported && state->listener->onProgress) {
        state->lastReported = received;
        state->listener->onProgress(static_cast<double>(received), static_cast<double>(total), state->slotID);
    }
    return 0;
}

void postFinished(const DownloadListener& listener, bool succeeded, int slotID) {
    if (!listener.onFinished) return;
    engine::MainThreadQueue::shared().post(
        [done = listener.onFinished, succeeded, slotID] { done(succeeded, slotID); });
}

}  // namespace

void download(const std::string& url, const std::string& path, int slotID, DownloadListener listener) {
    engine::log("SlotUpdate:download: will download %s for slotID %d, save to %s", url.c_str(), slotID, path.c_str());
    std::thread([url, path, slotID, listener = std::move(listener)] {
        downloadSync(url, path, slotID, listener);
    }).detach();
}

void downloadSync(const std::string& url, const std::string& path, int slotID, const DownloadListener& listener) {
    TransferState state;
    state.listener = &listener;
    state.slotID = slotID;
    state.file = std::fopen(path.c_str(), "wb");
    if (!state.file) {
        engine::log("can not create file %s", path.c_str());
        postFinished(listener, false, slotID);
        return;
    }
    // Packages run to tens of megabytes: write them in large blocks.
    std::vector<char> fileBuffer(1 << 20);
    std::setvbuf(state.file, fileBuffer.data(), _IOFBF, fileBuffer.size());
    engine::ensureCurlInitialised();
    CURL* handle = curl_easy_init();
    if (!handle) {
        engine::log("can not init curl");
        std::fclose(state.file);
        postFinished(listener, false, slotID);
        return;
    }
    engine::log("start downloading package %s", url.c_str());
    engine::TransferPolicy::current().applyTo(handle);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeBlock);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &state);

    CURLcode code = curl_easy_perform(handle);
    curl_easy_cleanup(handle);
    bool written = std::fclose(state.file) == 0;
    if (code != CURLE_OK || !written) {
        engine::log("error when download package, error code: %d", static_cast<int>(code));
        postFinished(listener, false, slotID);
        return;
    }
    postFinished(listener, true, slotID);
    engine::log("succeed downloading package %s", url.c_str());
}

// ---- Preloaded machines ----------------------------------------------------------

bool unzipInsideApk(const std::string& packagedPath, const std::string& copyName, const std::string& directory) {
    engine::log("Writable path: %s", writablePath().c_str());
    const std::string copyPath = writablePath() + copyName;
    auto& files = engine::FileUtils::shared();
    auto bytes = files.readFile(files.fullPathForFilename(packagedPath));
    if (!bytes) return false;
    engine::log("coping zip from apk to %s", copyPath.c_str());
    FILE* copy = std::fopen(copyPath.c_str(), "wb");
    if (copy) {
        bool complete = std::fwrite(bytes->data(), 1, bytes->size(), copy) == bytes->size();
        complete = std::fclose(copy) == 0 && complete;
        if (complete) engine::log("successfully copied zip from apk to %s", copyPath.c_str());
    }
    bool unpacked = unzip(copyPath, directory);
    deleteFile(copyPath);
    return unpacked;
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
            createDirectory(directory);
        }
        const bool artUnpacked = unzipInsideApk(artPackage, name + ".zip", directory);
        if (!unzipInsideApk(iconPackage, name + "Icon.zip", directory)) {
            engine::log("installPreloadedSlot: the icon package of %s did not unpack", name.c_str());
        }
        if (!artUnpacked) {
            engine::log("installPreloadedSlot: %s did not unpack; it stays uninstalled", artPackage.c_str());
            continue;
        }
        registry->setisInstalled(i, true);
        registry->setMD5(i, packaged);
        registry->flush();
    }
}
