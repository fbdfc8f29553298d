#pragma once
// The desktop host's answers to the game's host commands.
//
// - "screenRatio": the --screen option ("16:9" by default).
// - "deviceid": a random identifier made on first use and kept in the writable
//   directory ("deviceid"), so the tournament knows the same player every start.
// - "keybackclicked": with a window, asks "Quit Quill Reels?" in a message box and,
//   on yes, hands over to the quit handler (the main loop sends the background event
//   and ends); headless, it only logs.
// - "checkservercmd", the lobby and spin notices: nothing to do on the desktop.
// - The store, adverts, offer wall, mail and text messages go to the sandbox store
//   and the simulated advert network when they are attached (setStore, setAds).
//   Without them they are not available: purchases are refused with a log line, no
//   advert is ever ready ("is_ad_loaded" answers "false"), and an advert started
//   anyway ends at once as not watched, so no screen waits for it.
//
// Operations this host does not know fail (the bridge logs "HAS EXCEPTION").
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/Host.h"

namespace host {

class DesktopAds;
class DesktopStore;

class DesktopHost : public Host {
public:
    explicit DesktopHost(std::string screenRatio = "16:9");

    std::optional<std::string> call(const std::string& operation, const std::vector<std::string>& arguments) override;

    // With a window the back key asks the quit question; headless (the default) it logs.
    void setHeadless(bool headless) { headless_ = headless; }
    // Runs when the player confirms quitting on the back key.
    void setQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }
    // Asks the quit question; true means quit. The default shows an SDL message box
    // over the window that has the keyboard.
    using QuitQuestion = std::function<bool()>;
    void setQuitQuestion(QuitQuestion ask) { ask_ = std::move(ask); }

    // The sandbox store and the advert network; both must outlive the host's use.
    void setStore(DesktopStore* store) { store_ = store; }
    void setAds(DesktopAds* ads) { ads_ = ads; }

    // The identifier kept in the writable directory, made on first use.
    std::string deviceId();

private:
    void command(const std::string& name);
    std::optional<std::string> stringCommand(const std::string& name);
    void backKey();
    static bool askWithMessageBox();

    std::string screenRatio_;
    std::string deviceId_;
    bool headless_ = true;
    std::function<void()> quit_;
    QuitQuestion ask_;
    DesktopStore* store_ = nullptr;
    DesktopAds* ads_ = nullptr;
};

}  // namespace host
