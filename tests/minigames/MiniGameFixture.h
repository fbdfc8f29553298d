#pragma once
// The mini-game suites' set-up on top of the dialog fixture: the player's balances, a
// scripted host that answers the advert questions and reports the advert's end, the
// game's report receiver, the random numbers a test scripts, and the pushed game scene
// whose nodes `find` and `centreOf` search.
#include <cstdint>
#include <deque>
#include <string>

#include "Classes/core/User.h"
#include "engine/scene/Scene.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/UiFixture.h"

namespace minigametest {

class MiniGameTest : public uitest::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    User& user();
    void setPlayer(double coins, int gems);
    // Whether the host says an advert is loaded, from now on.
    void setAdvertReady(bool ready);
    // How every later advert ends: watched to the end or not.
    void setAdvertOutcome(bool completed);
    // The next random numbers are these, then the fixed seed's again.
    void scriptRandom(std::deque<uint32_t> numbers);

    // Pushes a game scene over the screen that stood before and lets a frame run.
    void push(engine::Scene* game);
    // The screen under the game is running again.
    bool backOnSlotScreen() const;
    // Runs the main thread's queue (host reports) and a frame.
    void deliverReports();
    void taps(const std::string& name) { tap(centreOf(name)); }
    // Whether a node of that name is in the running game and shown.
    bool shown(const std::string& name);
    void shot(const std::string& name);

    testsupport::ScriptedHost host;
    engine::Scene* slotScreen = nullptr;  // the scene the games are pushed over

private:
    std::deque<uint32_t> scripted_;
};

}  // namespace minigametest
