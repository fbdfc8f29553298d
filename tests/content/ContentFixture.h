#pragma once
// A small content world for the updater tests: machine packages and a slot list
// served by a real loopback server, a packaged resource directory with a registry
// (and preloaded packages) for the game to start from, and a fresh writable
// directory. Each game start runs in a child process (GameStartChild), so every
// start is a real first, second or interrupted start of the process.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

namespace testsupport {

// How the server answers one package.
enum class PackageFault {
    None,
    Status500,
    WrongBody,
    Truncated,
    Stalled,       // a byte every 200 ms: below the stall limit
    Trickle,       // 1.5 KB a second: above the stall limit, below the average one
    DeclaredHuge,  // declares 300 MB and would send them
};

// How the server answers the slot list.
enum class ListAnswer { Whole, Endless };

struct MachineSetup {
    int slotID = 0;
    bool preloaded = false;       // art and icon packages ship in the application
    bool downloaded = false;      // registry: "isSlotDownload"
    bool installed = false;       // registry: "isInstalled"
    bool iconDownloaded = false;  // registry: "isIconDownload"
    std::string registryMD5;      // registry: "MD5"
    std::string registryIconMD5;  // registry: "IconMD5"
};

class ContentFixture {
public:
    enum class Transport { Http, Https };
    // Https serves with a certificate from a throw-away CA (see caFile()).
    explicit ContentFixture(Transport transport = Transport::Http);
    ~ContentFixture();
    // The CA that signed the HTTPS server's certificate; empty over plain HTTP.
    const std::string& caFile() const { return certificates_.caFile; }

    // ---- The packaged resources --------------------------------------------------
    // Writes resources/iPhone/GameData.plist for these machines and base order, and
    // the packaged zips of the preloaded ones.
    void writePackagedRegistry(const std::vector<MachineSetup>& machines, const std::vector<int>& baseOrder);

    // ---- The server --------------------------------------------------------------
    // Builds the icon and machine packages of machines 1..count and the slot list
    // that names them (every address under the server's own base address).
    void buildServerTree(int count, const std::vector<int>& baseOrder);
    // Serves a content tree as the asset pipeline writes it ("service.plist" with
    // "@BASE_URL@" in its addresses, packages below) at the server's root; false
    // when the tree has no readable slot list.
    bool serveGeneratedTree(const std::string& contentDir);
    // The slot list to serve; tests change it before a start.
    engine::Dictionary* serviceList() { return serviceList_.get(); }
    engine::Dictionary* serviceEntry(int slotID);
    // Serves these bytes in place of the slot list ("" serves the list).
    void setServiceText(std::string text) {
        std::lock_guard l(mutex_);
        serviceText_ = std::move(text);
    }
    void setServiceStatus(int status) {
        std::lock_guard l(mutex_);
        serviceStatus_ = status;
    }
    // Endless: a chunked answer without a declared length that never ends.
    void setServiceAnswer(ListAnswer answer) {
        std::lock_guard l(mutex_);
        serviceAnswer_ = answer;
    }
    // Bytes the server sent of endless answers and huge packages so far.
    size_t bulkBytesSent() const { return bulkSent_; }
    void setPackageFault(const std::string& file, PackageFault fault);
    // Replaces a package's bytes, and its MD5 in the slot list.
    void replacePackage(const std::string& file, const std::string& bytes);
    LoopbackServer& server() { return *server_; }
    // Package files requested so far ("Slot3.zip", "Slot3Icon.zip"), in order.
    std::vector<std::string> packageRequests() const;
    int slotListRequests() const;

    // The bytes and MD5 of a served package.
    std::string packageBytes(const std::string& file) const;
    std::string packageMD5(const std::string& file) const;
    // The files a machine package or an icon package puts into the machine folder.
    static std::string artFileName(int slotID) { return "reels" + std::to_string(slotID) + ".png"; }
    static std::string iconFileName(int slotID) { return "icon" + std::to_string(slotID) + ".png"; }

    // ---- After a start -----------------------------------------------------------
    const TempDir& writable() const { return writable_; }
    const TempDir& resources() const { return resources_; }
    std::string scratch(const std::string& name) const { return scratch_.file(name); }
    // The writable registry as the last start left it (nullptr when missing).
    engine::Dictionary* readRegistry() const;
    // Registry entry of machine n, or nullptr.
    engine::Dictionary* registryEntry(engine::Dictionary* registry, int slotID) const;
    // Checks that the registry and the machine folders agree: an installed machine
    // has its art at the listed checksum, an uninstalled one has none of it, and a
    // downloaded one carries the checksum of a package that was verified; and that no
    // install or transfer left anything behind.
    void expectConsistent() const;

private:
    void handlePackage(const httplib::Request& request, httplib::Response& response);
    std::string makeArtPackage(int slotID, const std::string& flavour) const;
    std::string makeIconPackage(int slotID) const;

    TempDir writable_;
    TempDir resources_;
    TempDir scratch_;
    TestCertificates certificates_;
    std::unique_ptr<LoopbackServer> server_;
    engine::RefPtr<engine::Dictionary> serviceList_;
    std::map<std::string, std::string> packages_;
    std::set<int> preloaded_;

    mutable std::mutex mutex_;
    std::string serviceText_;
    int serviceStatus_ = 200;
    ListAnswer serviceAnswer_ = ListAnswer::Whole;
    std::atomic<size_t> bulkSent_{0};
    std::map<std::string, PackageFault> faults_;
    std::vector<std::string> requested_;
};

}  // namespace testsupport
