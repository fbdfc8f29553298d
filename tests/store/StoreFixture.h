#pragma once
// The store suites' set-up on top of the dialog fixture: a scripted host that records
// every call, the game's report receiver installed with the bridge, the purchase grant
// installed with the game context, and a lobby stand-in that records each refresh of
// the balances with the coins it saw.
#include <vector>

#include "Classes/core/LobbyOnScreen.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/UiFixture.h"

namespace storetest {

class RecordingLobby : public LobbyOnScreen {
public:
    void updateUI() override {}
    void refreshTopUIOnly() override;
    void refreshBonusClick() override {}
    std::vector<double> coinsAtRefresh;
};

class StoreTest : public uitest::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Sends a host report the way the host does and lets the main thread run it.
    void report(const std::string& command, const std::string& parameter);

    testsupport::ScriptedHost host;
    RecordingLobby lobby;
};

}  // namespace storetest
