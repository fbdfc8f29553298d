#pragma once
// The lobby suites' set-up on top of the dialog fixture: a scripted host answering
// "16:9", the real start-up sequence with the preloaded machines installed and the
// lobby as its first scene, and helpers to reach the home screen and its cards.
#include <string>
#include <vector>

#include "tests/support/ScriptedHost.h"
#include "tests/ui/UiFixture.h"

class HomeLayer;
class SlotCard;
class User;

namespace lobbytest {

class LobbyTest : public uitest::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the start-up sequence; the lobby is then the running scene.
    void startGame();
    // The current home screen (the start-up's or a later one).
    HomeLayer* home() const;
    SlotCard* card(int slotID) const;
    User* user() const;
    // Makes machines 1..count known, installed and in the lobby's base order, in
    // that order; `limited` go into the limited-unlock list. Rebuilds the carousel.
    void useMachines(int count, const std::vector<int>& limited = {});
    // The first node of that name in the running scene, and a tap on its centre.
    engine::Node* node(const std::string& name) const;
    void tapNode(const std::string& name);
    // The home screen's scene becomes the running one and draws.
    void screenshotLobby(const std::string& name);

    testsupport::ScriptedHost host;
};

}  // namespace lobbytest
