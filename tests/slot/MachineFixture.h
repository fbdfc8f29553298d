#pragma once
// The machine tests' world: one packaged folder and writable directory for the whole
// program (the game context and profile are process-wide, as in the game), a headless
// director running a scene with the slot screen's layer, a recording screen, a fixed
// seed, and level data a test can rewrite before it opens the machine.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/slot/Slot.h"
#include "engine/core/Value.h"
#include "tests/slot/RecordingScreen.h"

namespace slottest {

class MachineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The shipped level data, to change and then install with writeLevelData.
    engine::Dictionary* shippedSlotData();
    void writeLevelData(engine::Dictionary* slotData);
    // Special symbols never placed.
    void writeNoSpecialSymbols();
    // Five strips of ids (top to bottom order is the shuffle's business), `lines`
    // paylines of the shipped shapes, pays of `pays` (symbol -> pay for 1..5).
    void writeMachine(const std::vector<std::vector<int>>& strips, int lines,
                      const std::vector<std::pair<int, std::vector<double>>>& pays);

    Slot* openMachine(PlayType playType = PlayTypeNormal);
    // Advances the director until `done` holds or `seconds` of game time have passed.
    bool runUntil(const std::function<bool()>& done, double seconds = 60);
    bool runUntilIdle(double seconds = 60) {
        return runUntil([this] { return slot_->getstate() == SlotIdle; }, seconds);
    }
    void setMachineLevel(int level);
    void setPlayer(double coins, int gems);

    engine::RefPtr<engine::Node> layer_;
    std::unique_ptr<RecordingScreen> screen_;
    engine::RefPtr<Slot> slot_;
};

}  // namespace slottest
