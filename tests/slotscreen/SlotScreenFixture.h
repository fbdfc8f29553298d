#pragma once
// The slot-screen suites' set-up on top of the dialog fixture: a scripted host
// answering "16:9" with no advert ready, the real start-up sequence with the preloaded
// machines installed and machine 1 opened at once (as `quillreels --slot 1` does), a
// player with plenty of coins and gems, and the screen's exits recorded instead of
// taken.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ScriptedHost.h"
#include "tests/ui/UiFixture.h"

class Slot;
class SlotLayer;
class User;

namespace slotscreentest {

class SlotScreenTest : public uitest::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    SlotLayer* screen() const;
    Slot* slot() const;
    User* user() const;
    void setPlayer(double coins, int gems);
    // Presses the button of that name (its centre on screen).
    void press(const std::string& name);
    // Runs until the machine is idle again; false after `seconds` of game time.
    bool runUntilIdle(double seconds = 60);
    // Tells the screen the advert it asked for ended.
    void finishAdvert(bool completed);
    // Draws the running scene into <screenshots>/slotscreen/<name>.png.
    void shot(const std::string& name);
    // Opens machine 1 again, as a new visit, with these five strips, `lines` paylines of
    // the shipped shapes, pays (symbol -> pay for 1..5 in a row) and no special symbols:
    // a crafted machine makes an outcome certain. Its data is read from an overlay in
    // the writable directory, ahead of the packaged files.
    void openCraftedMachine(const std::vector<std::vector<int>>& strips, int lines,
                            const std::vector<std::pair<int, std::vector<double>>>& pays);
    // The landed grid, reel by reel, top to bottom.
    std::vector<int> grid() const;

    testsupport::ScriptedHost host;
    std::vector<int> lobbyVisits;
    std::vector<int> doubleUps;
    std::vector<int> bonusGames;
};

}  // namespace slotscreentest
