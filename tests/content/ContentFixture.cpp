/*
 * Builds both sides of a content update and checks what the game left on disk. The packaged
 * registry and zips go into the resource directory, while the slot list and package bytes stay in
 * memory and are served by routes registered in the constructor. Tests change the list, bytes or
 * faults and then run a start; the handlers look these up at each request, so a change applies
 * from the next one. Server threads and the test share that state through mutex_. Afterwards
 * expectConsistent compares the written registry with the machine folders.
 */
#include "tests/content/ContentFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Classes/content/CommonUtility.h"
#include "Classes/core/MachineFolder.h"
#include "engine/core/Plist.h"
#include "tests/content/ZipBuilder.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;
using engine::Array;
using engine::Dictionary;

std::string flag(bool on) {
    return on ? "1" : "0";
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before a
// caller hashes or reads the file.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

// Registers the routes before the server starts, so no request can arrive ahead of them. The
// handlers capture this, which ties the server's running time to the fixture's lifetime.
ContentFixture::ContentFixture(Transport transport) : serviceList_(Dictionary::create()) {
    if (transport == Transport::Https) {
        certificates_ = TestCertificates::make(scratch_.path().string());
        EXPECT_FALSE(certificates_.caFile.empty()) << "openssl could not make the test certificates";
        server_ = std::make_unique<LoopbackServer>(certificates_);
    } else {
        server_ = std::make_unique<LoopbackServer>();
    }
    server_->routes().Get("/meridian/Service.php", [this](const httplib::Request& request,
                                                          httplib::Response& response) {
        std::lock_guard lock(mutex_);
        // Both parameters must match exactly; a request with another version or application id
        // gets a 404 and never sees the list.
        if (request.get_param_value("zipv") != "1.2" || request.get_param_value("AppID") != "com.velcaro.quillreels") {
            response.status = 404;
            return;
        }
        response.status = serviceStatus_;
        if (serviceAnswer_ == ListAnswer::Endless) {
            response.set_chunked_content_provider("application/xml", [this](size_t offset, httplib::DataSink& sink) {
                // The first block opens a key that no later block closes, so however much the
                // client reads, it never holds a complete document. The provider is called again
                // as long as the write succeeds.
                const std::string block =
                    offset == 0 ? "<?xml version=\"1.0\"?><plist><dict><key>" : std::string(65536, 'k');
                // Runs while the answer is being sent, after the handler has released mutex_, so
                // the counter is atomic.
                bulkSent_ += block.size();
                return sink.write(block.data(), block.size());
            });
            return;
        }
        // The list is turned into text at each request, so edits made through serviceList() or
        // serviceEntry() show up without another call. A text set by the test takes precedence.
        response.set_content(serviceText_.empty() ? engine::plist::writeToText(serviceList_.get()) : serviceText_,
                             "application/xml");
    });
    // The captured file name, such as Slot3Icon.zip, is the key into packages_ and faults_. Names
    // with other characters than letters and digits do not match the route.
    server_->routes().Get(
        R"(/packages/([A-Za-z0-9]+\.zip))",
        [this](const httplib::Request& request, httplib::Response& response) { handlePackage(request, response); });
    EXPECT_TRUE(server_->start());
}

ContentFixture::~ContentFixture() {
    // The server has to stop before any member goes: mutex_, faults_ and requested_ are declared
    // after server_ and so are destroyed before it, while a running handler would still use them.
    server_->stop();
}

// ---- The packaged resources ------------------------------------------------------

void ContentFixture::writePackagedRegistry(const std::vector<MachineSetup>& machines,
                                           const std::vector<int>& baseOrder) {
    fs::create_directories(resources_.path() / "iPhone");
    auto* root = Dictionary::create();
    auto* slotlist = Array::create();
    for (const auto& m : machines) {
        auto* entry = Dictionary::create();
        // The key is "SlotID" here but "slotID" in the base order below; the two spellings belong
        // to different lists and are not interchangeable.
        entry->setString(std::to_string(m.slotID), "SlotID");
        entry->setString(flag(m.downloaded), "isSlotDownload");
        entry->setString(flag(m.preloaded), "isSlotPerloaded");
        entry->setString(flag(m.installed), "isInstalled");
        entry->setString(flag(m.iconDownloaded), "isIconDownload");
        // One preloaded flag sets both the machine's and the icon's entry, since both packages are
        // written together below.
        entry->setString(flag(m.preloaded), "isIconPerloaded");
        // Both checksums are written as the test gave them, not computed from the packaged zips,
        // so a test can make the registry disagree with the packages.
        entry->setString(m.registryIconMD5, "IconMD5");
        entry->setString(m.registryMD5, "MD5");
        slotlist->addObject(entry);
        if (m.preloaded) {
            preloaded_.insert(m.slotID);
            writeBytes(resources_.file("iPhone/Slot" + std::to_string(m.slotID) + ".zip"),
                       makeArtPackage(m.slotID, "packaged"));
            writeBytes(resources_.file("iPhone/Slot" + std::to_string(m.slotID) + "Icon.zip"),
                       makeIconPackage(m.slotID));
        }
    }
    root->setObject(slotlist, "Slotlist");
    auto* order = Array::create();
    for (int id : baseOrder) {
        auto* item = Dictionary::create();
        item->setString(std::to_string(id), "slotID");
        order->addObject(item);
    }
    root->setObject(order, "SlotBaseOrder");
    ASSERT_TRUE(engine::plist::writeToFile(root, resources_.file("iPhone/GameData.plist")));
}

// The flavour goes into the art file's text, so a packaged and a served package of the same
// machine differ in content and checksum while holding the same file names.
std::string ContentFixture::makeArtPackage(int slotID, const std::string& flavour) const {
    return ZipBuilder()
        .add(artFileName(slotID), "reels of machine " + std::to_string(slotID) + " (" + flavour + ")")
        .add("slotinfo.plist", "<plist version=\"1.0\"><dict/></plist>")
        .bytes(scratch_.file("art.zip"));
}

std::string ContentFixture::makeIconPackage(int slotID) const {
    return ZipBuilder()
        .add(iconFileName(slotID), "icon of machine " + std::to_string(slotID))
        .bytes(scratch_.file("icon.zip"));
}

// ---- The server ------------------------------------------------------------------

void ContentFixture::buildServerTree(int count, const std::vector<int>& baseOrder) {
    auto* slots = Dictionary::create();
    const std::string base = server_->baseUrl() + "/packages/";
    for (int n = 1; n <= count; ++n) {
        const std::string name = "Slot" + std::to_string(n);
        // The packages must be stored before the entry is built, because packageMD5 hashes what
        // packages_ holds.
        packages_[name + ".zip"] = makeArtPackage(n, "served");
        packages_[name + "Icon.zip"] = makeIconPackage(n);
        auto* device = Dictionary::create();
        device->setString(base + name + "Icon.zip", "IconURL");
        device->setString(packageMD5(name + "Icon.zip"), "IconMD5");
        device->setString(base + name + ".zip", "URL");
        device->setString(packageMD5(name + ".zip"), "MD5");
        auto* entry = Dictionary::create();
        entry->setObject(device, "iPhone");
        // A separate copy, so a later edit through serviceEntry changes the iPhone entry and
        // leaves the iPad one as built.
        entry->setObject(device->deepCopy(), "iPad");
        slots->setObject(entry, name);
    }
    serviceList_->setObject(slots, "Slotlist");
    auto* order = Array::create();
    for (int id : baseOrder) {
        auto* item = Dictionary::create();
        item->setString(std::to_string(id), "slotID");
        order->addObject(item);
    }
    serviceList_->setObject(order, "SlotBaseOrder");
}

// Puts the server's address in place of each token before parsing. When the text does not parse,
// it returns false with the previous list still in place and no directory served.
bool ContentFixture::serveGeneratedTree(const std::string& contentDir) {
    std::ifstream in(contentDir + "/service.plist", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string token = "@BASE_URL@";
    // The search resumes where the address was just inserted, so several tokens are all replaced;
    // the address itself must not contain the token.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
        text.replace(at, token.size(), server_->baseUrl());
    }
    Dictionary* list = engine::plist::readDictionaryFromText(text);
    if (!list) return false;
    serviceList_ = list;
    server_->serveDirectory("/", contentDir);
    return true;
}

// Returns the live iPhone dictionary inside the list, so changes to it are served. A missing list,
// machine or device gives nullptr.
Dictionary* ContentFixture::serviceEntry(int slotID) {
    Dictionary* slots = serviceList_->dictionaryForKey("Slotlist");
    Dictionary* entry = slots ? slots->dictionaryForKey("Slot" + std::to_string(slotID)) : nullptr;
    return entry ? entry->dictionaryForKey("iPhone") : nullptr;
}

void ContentFixture::setPackageFault(const std::string& file, PackageFault fault) {
    std::lock_guard lock(mutex_);
    // The fault stays in force for every later request of that file until another value replaces
    // it; None restores the normal answer.
    faults_[file] = fault;
}

// The file name must have the form Slot<n>.zip or Slot<n>Icon.zip, because the machine number is
// cut out of it and std::stoi throws when there is none.
void ContentFixture::replacePackage(const std::string& file, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    packages_[file] = bytes;
    std::string name = file.substr(0, file.size() - 4);  // without ".zip"
    bool icon = name.ends_with("Icon");
    // For "Slot12Icon.zip" the name is 10 characters long; less 4 for "Slot" and 4 for "Icon"
    // leaves 2, so the number is "12".
    int slotID = std::stoi(name.substr(4, name.size() - 4 - (icon ? 4 : 0)));
    // Without a list entry the new bytes are still served, and no checksum changes.
    if (Dictionary* entry = serviceEntry(slotID)) {
        // Hashes here instead of calling packageMD5, which locks mutex_ again through
        // packageBytes; the mutex is already held and is not recursive.
        writeBytes(scratch_.file("md5"), bytes);
        entry->setString(getFileMD5(scratch_.file("md5")), icon ? "IconMD5" : "MD5");
    }
}

std::string ContentFixture::packageBytes(const std::string& file) const {
    std::lock_guard lock(mutex_);
    auto it = packages_.find(file);
    // An unknown file gives an empty string, the same as an empty package.
    return it == packages_.end() ? std::string() : it->second;
}

std::string ContentFixture::packageMD5(const std::string& file) const {
    // getFileMD5 works on a path, so the bytes go through a scratch file. An unknown package
    // yields the checksum of an empty file.
    const std::string path = scratch_.file("md5-" + file);
    writeBytes(path, packageBytes(file));
    return getFileMD5(path);
}

// Copies the bytes and the fault under the lock and answers after releasing it, so a slow answer
// does not hold up other requests or the test. The providers capture their own copy of the bytes
// because they run after this method has returned.
void ContentFixture::handlePackage(const httplib::Request& request, httplib::Response& response) {
    const std::string file = request.matches[1];
    std::string bytes;
    PackageFault fault = PackageFault::None;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the lookup, so packageRequests() also lists files that were answered
        // with 404.
        requested_.push_back(file);
        auto it = packages_.find(file);
        if (it == packages_.end()) {
            response.status = 404;
            return;
        }
        bytes = it->second;
        if (auto f = faults_.find(file); f != faults_.end()) fault = f->second;
    }
    switch (fault) {
        case PackageFault::None:
            response.set_content(bytes, "application/zip");
            break;
        case PackageFault::Status500:
            response.status = 500;
            response.set_content("<html><body>Internal Server Error</body></html>", "text/html");
            break;
        case PackageFault::WrongBody:
            // A well-formed zip with status 200, so the transfer itself succeeds and only the
            // content and its checksum are wrong.
            response.set_content(makeArtPackage(99, "somebody else's"), "application/zip");
            break;
        case PackageFault::Truncated:
            // Declares the full size but sends half: for 1000 bytes the client gets 500, then
            // returning false ends the answer early.
            response.set_content_provider(bytes.size(), "application/zip",
                                          [bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset == 0) sink.write(bytes.data(), bytes.size() / 2);
                                              return false;
                                          });
            break;
        case PackageFault::Trickle:
            response.set_content_provider(bytes.size(), "application/zip",
                                          [bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                              // 384 bytes every 250 ms make 1536 bytes a second,
                                              // so a package of 6144 bytes takes 16 pieces and
                                              // about 4 seconds. The whole package goes out in one
                                              // provider call.
                                              for (size_t sent = 0; sent < bytes.size(); sent += 384) {
                                                  const size_t n = std::min<size_t>(384, bytes.size() - sent);
                                                  if (!sink.write(bytes.data() + sent, n)) break;
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(250));
                                              }
                                              return false;
                                          });
            break;
        case PackageFault::DeclaredHuge:
            // 300 << 20 is 314572800 bytes, sent as up to 4800 blocks of 64 KiB. They are made on
            // the fly, so the server never holds the whole body.
            response.set_content_provider(300u << 20, "application/zip",
                                          [this](size_t, size_t length, httplib::DataSink& sink) {
                                              const std::string block(std::min<size_t>(length, 65536), 'h');
                                              // Counted before the write, so the total can include
                                              // a block the client did not take.
                                              bulkSent_ += block.size();
                                              return sink.write(block.data(), block.size());
                                          });
            break;
        case PackageFault::Stalled:
            response.set_content_provider(bytes.size(), "application/zip",
                                          [bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                              // A trickle far below any speed limit; a write
                                              // fails once the client has gone.
                                              size_t sent = 0;
                                              // Stops one byte short of the declared size, so the
                                              // package never completes however long the client
                                              // waits.
                                              while (sent + 1 < bytes.size() && sink.write(bytes.data() + sent, 1)) {
                                                  ++sent;
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                              }
                                              return false;
                                          });
            break;
    }
}

std::vector<std::string> ContentFixture::packageRequests() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

int ContentFixture::slotListRequests() const {
    // Taken from the server's own record of requests, since requested_ holds package files only.
    return static_cast<int>(server_->requestsStartingWith("/meridian/Service.php").size());
}

// ---- After a start ---------------------------------------------------------------

Dictionary* ContentFixture::readRegistry() const {
    return engine::plist::readDictionaryFromFile(writable_.file("GameData.plist"));
}

// Accepts a null registry, so the result of readRegistry() can be passed on directly. It matches
// on SlotID instead of position and so also works when the entries are out of order.
Dictionary* ContentFixture::registryEntry(Dictionary* registry, int slotID) const {
    Array* slotlist = registry ? registry->arrayForKey("Slotlist") : nullptr;
    if (!slotlist) return nullptr;
    for (size_t i = 0; i < slotlist->count(); ++i) {
        Dictionary* entry = slotlist->dictionaryAt(i);
        if (entry && entry->valueForKey("SlotID")->intValue() == slotID) return entry;
    }
    return nullptr;
}

// Reads the registry from disk and checks it entry by entry against the machine folders, then
// looks for leftovers. Call it once the start has ended, as an install still under way may have
// its working folders in place.
void ContentFixture::expectConsistent() const {
    Dictionary* registry = readRegistry();
    ASSERT_NE(registry, nullptr) << "the registry file must always read back";
    Array* slotlist = registry->arrayForKey("Slotlist");
    ASSERT_NE(slotlist, nullptr);
    for (size_t i = 0; i < slotlist->count(); ++i) {
        Dictionary* entry = slotlist->dictionaryAt(i);
        const int n = entry->valueForKey("SlotID")->intValue();
        SCOPED_TRACE("machine " + std::to_string(n));
        EXPECT_EQ(n, static_cast<int>(i) + 1) << "machine n sits at position n - 1";
        const fs::path dir = writable_.path() / ("Slot" + std::to_string(n));
        const bool preloaded = entry->valueForKey("isSlotPerloaded")->boolValue();
        const bool installed = entry->valueForKey("isInstalled")->boolValue();
        const bool downloaded = entry->valueForKey("isSlotDownload")->boolValue();
        const std::string md5 = entry->valueForKey("MD5")->getString();
        // serviceEntry is not const because it hands out a live entry; the entry is only read
        // here.
        Dictionary* listed = const_cast<ContentFixture*>(this)->serviceEntry(n);
        // A folder an install made has a record of what went in; one a test laid out
        // by hand stands for the listed packages.
        const std::optional<InstallRecord> record = MachineFolder::readVerifiedRecord(dir.string());
        // An empty result can mean no record or one that did not verify. Comparing it with the
        // file's existence tells them apart: a record that is there but does not verify fails
        // here.
        EXPECT_EQ(record.has_value(), fs::exists(dir / MachineFolder::kRecordName))
            << "a folder's record lists files it does not hold";
        // Works both ways: art in the folder of a machine marked uninstalled fails just like
        // missing art in an installed one.
        EXPECT_EQ(installed, fs::exists(dir / artFileName(n))) << "installed exactly when its art is in place";
        if (installed && record) {
            ASSERT_TRUE(record->art);
            EXPECT_EQ(md5, record->art->md5) << "the registry names the version in the folder";
        }
        // Preloaded machines are exempt because their art can come from the application without a
        // download. For the others this and the next check together make installed and downloaded
        // equal.
        if (installed && !preloaded) {
            EXPECT_TRUE(downloaded);
        }
        if (downloaded && !preloaded) {
            EXPECT_TRUE(installed) << "downloaded means verified and installed";
        }
        if (entry->valueForKey("isIconDownload")->boolValue()) {
            EXPECT_TRUE(fs::exists(dir / iconFileName(n)));
            // The folder's record takes precedence over the slot list, because the list may
            // already name a newer icon than the one installed. With neither, the registry's
            // checksum must be empty.
            const std::string expected = record && record->icon ? record->icon->md5
                                         : listed               ? listed->valueForKey("IconMD5")->getString()
                                                                : "";
            EXPECT_EQ(entry->valueForKey("IconMD5")->getString(), expected);
        }
    }
    for (const auto& item : fs::directory_iterator(writable_.path())) {
        const std::string name = item.path().filename().string();
        // Matched as endings, so the working folders of any machine are caught without knowing its
        // number.
        for (const char* leftover : {".unpacking", ".staging", ".previous"})
            EXPECT_FALSE(name.ends_with(leftover)) << "an install left " << name << " behind";
        EXPECT_NE(name, "slot.zip") << "a package stayed behind";
        EXPECT_NE(name, "icon.zip") << "a package stayed behind";
    }
    // One level above the writable directory, where an entry named ../escape.txt would land if it
    // were unpacked there.
    EXPECT_FALSE(fs::exists(writable_.path().parent_path() / "escape.txt"));
}

}  // namespace testsupport
