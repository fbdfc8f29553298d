#pragma once
// The desktop host's answers to the game's host commands.
//
// - "screenRatio": the --screen option ("16:9" by default).
// - "deviceid": a random identifier made on first use and kept in the writable
//   directory ("deviceid"), so the tournament knows the same player every start.
// - "keybackclicked" (the back key with no dialog on screen): asks whether to quit in
//   the game's own dialog (HostQuestion "quitQuestion") and, on yes, hands over to the
//   quit handler (the main loop sends the background event and ends). Only with a
//   window may the question fall back to the system's message box.
// - "has_more_apps": "false"; there is no page of more games on the desktop.
// - "checkservercmd", the lobby and spin notices: nothing to do on the desktop.
// - The store, adverts, offer wall, mail and text messages go to the sandbox store
//   and the simulated advert network when they are attached (setStore, setAds).
//   Without them they are not available: purchases are refused with a log line, no
//   advert is ever ready ("is_ad_loaded" answers "false"), and an advert started
//   anyway ends at once as not watched, so no screen waits for it.
//
// Operations this host does not know fail (the bridge logs "HAS EXCEPTION").
#include <functional>
#include <memory>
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

    // Headless (the default) the quit question never falls back to the system's box.
    void setHeadless(bool headless) { headless_ = headless; }
    // Runs when the player confirms quitting on the back key.
    void setQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }
    // Asks the quit question and later calls `answer` once, true for quit. The default
    // is the game's own dialog. Tests put their own here.
    using QuitQuestion = std::function<void(std::function<void(bool quit)> answer)>;
    void setQuitQuestion(QuitQuestion ask) { ask_ = std::move(ask); }
    bool isAskingToQuit() const { return askingToQuit_; }

    // The sandbox store and the advert network; both must outlive the host's use.
    void setStore(DesktopStore* store) { store_ = store; }
    void setAds(DesktopAds* ads) { ads_ = ads; }

    // The identifier kept in the writable directory, made on first use.
    std::string deviceId();

private:
    void command(const std::string& name);
    std::optional<std::string> stringCommand(const std::string& name);
    void backKey();

    std::string screenRatio_;
    std::string deviceId_;
    bool headless_ = true;
    std::function<void()> quit_;
    QuitQuestion ask_;
    bool askingToQuit_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // answers after the host is gone are dropped
    DesktopStore* store_ = nullptr;
    DesktopAds* ads_ = nullptr;
};

}  // namespace host
