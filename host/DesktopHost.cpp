/*
 * Answers the game's host calls by comparing the operation name with each known one in turn.
 * call() gives nullopt only for an operation it does not know, and an empty string for work that
 * has no answer. An attached store or advert network gets its operations first; the later branches
 * reply in its absence. The quit question is asynchronous: askingToQuit_ stays set from the key
 * press to the answer. The device identifier is looked for in memory, then in its file, and only
 * then made.
 */
#include "host/DesktopHost.h"

#include <random>

#include "bridge/StoreEventHandler.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "host/DesktopAds.h"
#include "host/DesktopStore.h"
#include "host/HostQuestion.h"

namespace host {
namespace {

constexpr const char* kDeviceIdFile = "deviceid";

// Accepts exactly what makeDeviceId() writes: 32 lower-case hex digits. A file with a trailing
// newline has 33 characters and fails, so deviceId() replaces it.
bool isDeviceId(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The device identifier must differ between machines even when the game runs with a
// fixed seed, so it comes from the system's entropy, not from the game's random source.
std::string makeDeviceId() {
    std::random_device entropy;
    static const char* digits = "0123456789abcdef";
    std::string id;
    // Four words of eight digits give the 32 characters isDeviceId() demands. Each word is written
    // from its lowest four bits up, so 0x1234abcd becomes "dcba4321".
    for (int word = 0; word < 4; ++word) {
        uint32_t bits = entropy();
        for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4) id += digits[bits & 15];
    }
    return id;
}

}  // namespace

DesktopHost::DesktopHost(std::string screenRatio) : screenRatio_(std::move(screenRatio)) {
    // headless_ is read when the question is asked, not here, so a setHeadless() after
    // construction still counts.
    ask_ = [this](std::function<void(bool)> answer) {
        HostQuestion::ask(
            {"quitQuestion", "Quill Reels", "Do you want to quit?\nYour progress is saved.", TipsQuit, "Quit"},
            std::move(answer), !headless_);
    };
}

std::optional<std::string> DesktopHost::call(const std::string& operation, const std::vector<std::string>& arguments) {
    // A call without arguments is treated as one with an empty first argument, which then ends as
    // an unknown command or an empty pack name.
    const std::string first = arguments.empty() ? std::string() : arguments.front();
    if (operation == "initialize") return std::string();
    if (operation == "easyJavaCall") {
        command(first);
        return std::string();
    }
    if (operation == "easyJavaStringCall") return stringCommand(first);
    if (operation == "storeOpening" && store_) {
        store_->storeOpening();
        return std::string();
    }
    if (operation == "buyCurrencyPack" && store_) {
        store_->buyCurrencyPack(first);
        return std::string();
    }
    if (operation == "getTapjoyFreeCash" && ads_) {
        ads_->getTapjoyFreeCash();
        return std::string();
    }
    if (operation == "watchRewardAD" && ads_) {
        ads_->watchRewardAD();
        return std::string();
    }
    // From here on the same names come again without a pointer test. They are reached only when
    // nothing is attached, so they must stay below the forwarding branches.
    if (operation == "storeOpening") {
        engine::log("DesktopHost: the desktop build has no store");
        return std::string();
    }
    if (operation == "buyCurrencyPack") {
        engine::log("DesktopHost: purchases are not available on the desktop; %s not bought", first.c_str());
        return std::string();
    }
    if (operation == "getTapjoyFreeCash") {
        engine::log("DesktopHost: the free-coins offer wall is not available on the desktop");
        return std::string();
    }
    if (operation == "watchRewardAD") {
        // No advert can play here; the waiting screen hears at once that none was watched.
        engine::log("DesktopHost: adverts are not available on the desktop; reporting it as not watched");
        // The answer goes through the main thread queue instead of calling back into the game from
        // inside its own request.
        engine::MainThreadQueue::shared().post([] { StoreEventHandler::easyCallCPP("watchAdComplete", "false"); });
        return std::string();
    }
    engine::log("DesktopHost: unknown host operation %s", operation.c_str());
    return std::nullopt;
}

void DesktopHost::command(const std::string& name) {
    // The advert network comes first and can take any command, the back key included; a back key
    // it takes never raises the quit question.
    if (ads_ && ads_->command(name)) return;
    if (name == "keybackclicked") {
        backKey();
    } else if (name == "checkservercmd" || name == "update_is_ad_loaded" || name == "on_slot_spin_over" ||
               name == "on_single_slot_enter" || name == "on_single_slot_backhome") {
        // Nothing to check, refresh or show on the desktop.
    } else if (name == "showmoreapps" || name == "sendsupportemail" || name == "sendinviteemail" ||
               name == "sendinvitesms") {
        engine::log("DesktopHost: %s is not available on the desktop", name.c_str());
    } else {
        engine::log("DesktopHost: unknown command %s ignored", name.c_str());
    }
}

std::optional<std::string> DesktopHost::stringCommand(const std::string& name) {
    if (ads_) {
        if (auto answer = ads_->stringCommand(name)) return answer;
    }
    if (name == "screenRatio") return screenRatio_;
    if (name == "deviceid") return deviceId();
    if (name == "is_ad_loaded") return std::string("false");
    if (name == "has_more_apps") return std::string("false");
    // An unknown string command still answers, with an empty string, so call() does not report it
    // as a failed operation.
    engine::log("DesktopHost: unknown string command %s", name.c_str());
    return std::string();
}

void DesktopHost::backKey() {
    if (askingToQuit_) return;  // the question is on screen already
    if (!ask_) {
        engine::log("DesktopHost: back key pressed, nobody to ask whether to quit");
        return;
    }
    // Set before asking, because the question may be answered before ask_ returns; set afterwards,
    // the flag would stay true and block every later back key.
    askingToQuit_ = true;
    ask_([this, alive = std::weak_ptr<bool>(alive_)](bool quit) {
        if (alive.expired()) return;
        // Cleared for a no as well, so the next back key can ask again.
        askingToQuit_ = false;
        if (!quit) return;
        if (quit_) {
            quit_();
        } else {
            engine::log("DesktopHost: quit confirmed but no quit handler is set");
        }
    });
}

std::string DesktopHost::deviceId() {
    if (!deviceId_.empty()) return deviceId_;
    const std::string dir = engine::FileUtils::shared().getWritablePath();
    if (dir.empty()) {
        // Nowhere to keep it yet: answer one for this run and try to keep one next time.
        engine::log("DesktopHost::deviceId no writable directory; the identifier lasts for this run only");
        deviceId_ = makeDeviceId();
        return deviceId_;
    }
    // Joined without a separator, so the writable path has to end in one.
    const std::string path = dir + kDeviceIdFile;
    if (std::optional<std::string> kept =
            engine::FileUtils::shared().isFileExist(path) ? engine::FileUtils::shared().readFile(path) : std::nullopt;
        kept && isDeviceId(*kept)) {
        deviceId_ = *kept;
        return deviceId_;
    }
    if (engine::FileUtils::shared().isFileExist(path))
        engine::log("DesktopHost::deviceId %s does not hold an identifier; making a new one", path.c_str());
    // Remembered before it is written: if the write fails, this run still gives the same
    // identifier on every call.
    deviceId_ = makeDeviceId();
    if (!engine::replaceFileAtomically(path, deviceId_))
        engine::log("DesktopHost::deviceId cannot keep the identifier in %s", path.c_str());
    return deviceId_;
}

}  // namespace host
