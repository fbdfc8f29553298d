#pragma once
// The world of the special-symbol suites: the generated resources with the packaged
// property lists copied so a test can rewrite the chances, a machine folder unpacked
// into the writable directory, a headless director at the 1136 x 640 design with real
// pictures and text on a software canvas (for true sizes and screenshots), the silent
// audio backend, a scripted host for adverts, a fixed seed and a fixed clock.
//
// The machine is played through the real Slot on a screen that records the calls and
// owns a diamond pool widget like the slot screen does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/slot/Slot.h"
#include "Classes/specials/BonusPool.h"
#include "Classes/specials/SpecialSymbolWidgets.h"
#include "Classes/store/SlotADScreen.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Value.h"
#include "engine/render/SoftwareCanvas.h"
#include "engine/render/TtfTextRasterizer.h"
#include "tests/slot/RecordingScreen.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempDir.h"

class User;

namespace specialstest {

// The recording screen plus what the special wins ask of a slot screen.
class SpecialsScreen : public RecordingScreen, public SlotADScreen {
public:
    using RecordingScreen::RecordingScreen;
    BonusPool* getBonusPool() override { return pool.get(); }
    SpecialWidgets* getSpecialWidgets() override { return &SpecialSymbolWidgets::shared(); }
    SlotADScreen* getSlotADScreen() override { return this; }
    void showFirstGetPuzzlePatchTips() override { tips.push_back("firstPiece"); }
    void showBonusPoolMan() override { tips.push_back("bonusPoolMan"); }
    void showWinBonusPool(int coins) override { poolWins.push_back(coins); }
    void showBuyGemsTips() override {
        RecordingScreen::showBuyGemsTips();
        ++gemDialogs;
    }
    void watchADCallback(bool) override {}
    void openChestWatchADCallback(bool completed) override {
        if (slot) slot->openChestWatchADComplete(completed);
    }

    Slot* slot = nullptr;
    engine::RefPtr<BonusPool> pool;
    std::vector<std::string> tips;
    std::vector<int> poolWins;
    int gemDialogs = 0;
};

class SpecialsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // ---- Configuration (before openMachine) -----------------------------------------
    // Reels that never win on any line, so every spin may carry a special symbol.
    void writeQuietMachine();
    // Only `kind` ("Chest", "Puzzle", "Exp", "BONUS") is ever placed, always.
    void forceSpecial(const std::string& kind);
    // Changes one entry of the special-win data; `path` is "Kind/Key".
    void setSpecialValue(const std::string& kind, const std::string& key, const std::string& value);
    void setSpecialArray(const std::string& kind, const std::string& key, const std::vector<std::string>& values);
    void setTreasureMap(const std::vector<std::string>& multipliers);

    // ---- Play ------------------------------------------------------------------------
    Slot* openMachine(PlayType playType = PlayTypeNormal);
    void closeMachine();
    // Presses Spin (only when idle).
    bool spin();
    bool runUntil(const std::function<bool()>& done, double seconds = 60);
    bool runUntilIdle(double seconds = 60) {
        return runUntil([this] { return slot_->getstate() == SlotIdle; }, seconds);
    }
    void advance(double seconds);
    // A finger down and up at a design point, or on the centre of the named node.
    void tap(const engine::Vec2& point);
    void tap(const std::string& nodeName);
    engine::Node* find(const std::string& name);
    bool isShown(const std::string& name);
    // Effects played through the engine (buttons, the treasure-map game) and through
    // the slot screen (the special wins' own sounds, the machine's).
    int played(const std::string& name) const;
    int screenSound(const std::string& name) const { return screen_->count("sound " + name); }
    int machineSound(const std::string& name) const { return screen_->count("machineSound " + name); }
    void screenshot(const std::string& name);

    User* player();
    void setPlayer(double coins, int gems);
    void setMachineLevel(int level);

    testsupport::TempDir writable;
    testsupport::ScriptedHost host;
    engine::RefPtr<engine::Node> layer_;
    std::unique_ptr<SpecialsScreen> screen_;
    engine::RefPtr<Slot> slot_;
    engine::SilentAudioBackend* audio = nullptr;
    std::unique_ptr<engine::SoftwareCanvas> canvas;
    std::unique_ptr<engine::TtfTextRasterizer> text;

private:
    void addBackdrop();
    engine::Dictionary* readPackaged(const std::string& name);
    void writePackaged(engine::Dictionary* data, const std::string& name);
    int nextTouchId_ = 1;
};

}  // namespace specialstest
