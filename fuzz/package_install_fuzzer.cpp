// The package install through its real entry point, installPackage, on a zip built
// in memory from the fuzzer's bytes (or, for one input in two, the bytes themselves as
// the zip), over a machine folder that already holds an icon and an art version.
// Whatever the package, nothing is written outside the machine's folder, no staging
// or previous folder stays behind, a refused package leaves the folder exactly as it
// was, and an installed one leaves a folder whose install record checks out.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "Classes/content/CommonUtility.h"
#include "Classes/core/GameDataManager.h"
#include "Classes/core/MachineFolder.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "fuzz/ZipInMemory.h"

namespace fs = std::filesystem;

namespace {

void check(bool holds) {
    if (!holds) __builtin_trap();
}

std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        std::string content = "<folder>";
        if (item.is_regular_file()) {
            std::ifstream in(item.path(), std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        files[fs::relative(item.path(), root).string()] = content;
    }
    return files;
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(dir)) names.insert(item.path().filename().string());
    return names;
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A writable directory with machine 1 installed, and a copy of that folder to put back.
struct Sandbox {
    fs::path root;
    fs::path writable;
    fs::path folder;
    fs::path original;
    fs::path package;
    std::map<std::string, std::string> installed;

    Sandbox() {
        engine::setLogSink([](std::string_view) {});
        root = fs::temp_directory_path() / ("quill-fuzz-package-" + std::to_string(::getpid()));
        fs::remove_all(root);
        writable = root / "writable";
        fs::create_directories(writable);
        engine::FileUtils::shared().setWritablePath(writable.string());
        GameDataManager::getWriteableResourcePath();  // asked once and kept, as in the game
        folder = writable / "Slot1";
        original = root / "original";
        package = root / "package.zip";

        install(MachineFolder::Package::Icon, {{"SlotCard.png", "card"}, {"icons/small.png", "small"}});
        install(MachineFolder::Package::Art, {{"reels1.png", "reels"}, {"slotinfo.plist", "<plist/>"}});
        check(MachineFolder(1).verifiedRecord().has_value());
        fs::copy(folder, original, fs::copy_options::recursive);
        installed = snapshot(folder);
    }
    ~Sandbox() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void install(MachineFolder::Package kind, const std::map<std::string, std::string>& files) {
        ZipInMemory zip;
        for (const auto& [name, data] : files) zip.add({name, data, true, (S_IFREG | 0644u) << 16, 0, false});
        writeBytes(package, zip.bytes());
        PackageInstall what;
        what.slotID = 1;
        what.package = kind;
        what.md5 = "seed";
        check(installPackage(package.string(), what));
    }
    void putBack() {
        fs::remove_all(folder);
        fs::copy(original, folder, fs::copy_options::recursive);
    }
};

// Reads the fuzzer's bytes front to back; past the end everything is zero.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string take(size_t n) {
        n = std::min(n, size_ - std::min(at_, size_));
        std::string bytes(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return bytes;
    }
    std::string rest() { return take(size_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

std::string packageFrom(Input& input, uint8_t mode) {
    if (mode & 1) return input.rest();
    ZipInMemory zip;
    for (int entries = 0; !input.empty() && entries < 32; ++entries) {
        const uint8_t flags = input.byte();
        ZipInMemory::Entry entry;
        entry.name = input.take(input.byte());
        const size_t length = (static_cast<size_t>(input.byte()) << 8 | input.byte()) % 4097;
        entry.data = input.take(length);
        entry.deflate = flags & 1;
        entry.externalAttributes = (flags & 2   ? (S_IFLNK | 0777u)
                                    : flags & 4 ? (S_IFDIR | 0755u)
                                                : (S_IFREG | 0644u))
                                   << 16;
        if (flags & 8) entry.sizeLie = static_cast<int8_t>(input.byte());
        entry.wrongCrc = flags & 16;
        zip.add(std::move(entry));
    }
    return zip.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Sandbox sandbox;
    Input input(data, size);
    const uint8_t mode = input.byte();
    writeBytes(sandbox.package, packageFrom(input, mode));

    PackageInstall what;
    what.slotID = 1;
    what.package = mode & 2 ? MachineFolder::Package::Icon : MachineFolder::Package::Art;
    what.md5 = "fuzzed";
    std::string reason;
    const bool installed = installPackage(sandbox.package.string(), what, &reason);

    // Nothing outside the machine's folder, nothing left of the swap.
    check(namesIn(sandbox.root) == std::set<std::string>{"original", "package.zip", "writable"});
    check(namesIn(sandbox.writable) == std::set<std::string>{"Slot1"});
    if (installed) {
        check(MachineFolder(1).verifiedRecord().has_value());
        sandbox.putBack();
    } else {
        check(!reason.empty());
        check(snapshot(sandbox.folder) == sandbox.installed);
    }
    engine::AutoreleasePool::current().drain();
    return 0;
}
