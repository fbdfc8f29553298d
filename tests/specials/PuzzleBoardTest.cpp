// The treasure-map board: a piece per map symbol, the first-piece tip of every visit,
// the chance of the next piece by the pieces on the board, the quit question, and the
// ninth piece that keeps the spin cycle open until the treasure-map game is left.
#include <gtest/gtest.h>

#include "Classes/core/User.h"
#include "Classes/specials/PuzzleGame.h"
#include "Classes/specials/TreasureMapLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "tests/specials/SpecialsFixture.h"

namespace specialstest {
namespace {

// Follows the treasure-map board through whole visits to a machine whose reels are forced to bring
// the map symbol. Tests set the chances first, open the machine and then run spin cycles, each of
// which may add a piece to the board. The board belongs to the open machine, so closing it drops
// the pieces, while the machine's state shows whether a spin cycle still waits. In the complete
// run the ninth piece empties the board and holds the cycle open until the treasure-map game is
// left.
class PuzzleBoardTest : public SpecialsTest {
protected:
    void SetUp() override {
        SpecialsTest::SetUp();
        writeQuietMachine();
        forceSpecial("Puzzle");
    }
    // The position in the list is the number of pieces already on the board: entries 0 to 7 place
    // the first eight for certain, and entry 8 decides the ninth.
    void allChances(const std::string& ninth) {
        std::vector<std::string> chances(8, "100");
        chances.push_back(ninth);
        setSpecialArray("Puzzle", "PatchProbability", chances);
    }
    // Runs one spin to its end. The ASSERT macros return from the function they stand in, which is
    // why this helper has to return void.
    void spinCycle() {
        ASSERT_TRUE(spin());
        ASSERT_TRUE(runUntilIdle());
    }
    // Counts the pieces drawn, numbered from 1. Lucky mode draws nine while getFindPatchCount is
    // 0, so the two counts are not interchangeable.
    int visiblePatches() {
        int n = 0;
        for (int i = 1; i <= PuzzleGame::kTotalPatches; ++i) n += isShown("puzzlePatch" + std::to_string(i));
        return n;
    }
    // Asks the current machine each time; a pointer kept across closeMachine would belong to the
    // earlier board.
    PuzzleGame* board() { return static_cast<PuzzleGame*>(slot_->getpuzzleGame()); }
};

TEST_F(PuzzleBoardTest, TheNinthPieceOpensTheTreasureMapGameAndItsExitEndsTheSpinCycle) {
    allChances("100");
    ASSERT_NE(openMachine(), nullptr);
    for (int piece = 1; piece <= 8; ++piece) {
        spinCycle();
        EXPECT_EQ(board()->getFindPatchCount(), piece);
    }
    EXPECT_EQ(visiblePatches(), 8);
    EXPECT_EQ(board()->getbigPatchSymbol()->getPosition(), board()->getPosition()) << "each piece flew into the board";
    EXPECT_FALSE(board()->getbigPatchSymbol()->isVisible());
    EXPECT_EQ(machineSound("fire.wav"), 8);
    EXPECT_EQ(screenSound("puzzle_out.wav"), 8);
    EXPECT_EQ(screenSound("puzzle_fly.wav"), 8);
    EXPECT_EQ(screen_->tips, std::vector<std::string>{"firstPiece"});
    EXPECT_FALSE(player()->getisFirstGetPatch());

    ASSERT_TRUE(spin());
    // Stops while the count is still 9, because it is back at 0 once the game has opened.
    ASSERT_TRUE(runUntil([this] { return board()->getFindPatchCount() == 9; }));
    advance(2.2);  // the pieces fly off one after another
    screenshot("puzzle_board_completing");
    ASSERT_TRUE(runUntil([this] { return find("treasureChest0") != nullptr; }, 10));
    EXPECT_EQ(board()->getFindPatchCount(), 0) << "the board starts again";
    EXPECT_EQ(slot_->getstate(), SlotSpinEnd) << "the spin cycle waits for the game";
    // Twenty seconds without a tap show that only leaving the game ends the cycle, not time
    // passing.
    advance(20);
    EXPECT_EQ(slot_->getstate(), SlotSpinEnd);

    for (int k = 0; k < TreasureMapLayer::kPicks; ++k) tap("treasureChest" + std::to_string(k));
    ASSERT_TRUE(runUntil([this] { return isShown("treasureWin"); }, 10));
    tap("tipsCentre");
    EXPECT_EQ(slot_->getstate(), SlotIdle);
    advance(0.1);
    EXPECT_EQ(find("treasureChest0"), nullptr) << "the game has popped";
    EXPECT_EQ(visiblePatches(), 0);
}

TEST_F(PuzzleBoardTest, TheNinthPieceIsPlacedByTheChanceForEightPiecesOnTheBoard) {
    allChances("0");
    ASSERT_NE(openMachine(), nullptr);
    // Eight spins fill the board up to eight pieces; the other three each meet the chance of 0 and
    // must add nothing.
    for (int spins = 0; spins < 11; ++spins) spinCycle();
    EXPECT_EQ(board()->getFindPatchCount(), 8);
    EXPECT_EQ(slot_->getProbabilityFindPuzzle(), 0);
}

TEST_F(PuzzleBoardTest, LeavingWithPiecesAsksAndTheNextVisitStartsEmptyWithTheTipAgain) {
    allChances("100");
    ASSERT_NE(openMachine(), nullptr);
    // The test screen only records the request to leave, so the machine stays open and the same
    // visit can go on to collect pieces.
    slot_->onSlotExit();
    EXPECT_EQ(screen_->count("leaveMachine 1"), 1) << "no piece yet: leaving needs no question";
    for (int piece = 1; piece <= 8; ++piece) spinCycle();
    // Drops the leaveMachine recorded above, so that the zero expected below counts only the
    // second attempt. The tips are kept, as the last check finds those of both visits.
    screen_->clear();
    slot_->onSlotExit();
    EXPECT_EQ(screen_->count("showAreYouQuit"), 1);
    EXPECT_EQ(screen_->count("leaveMachine 1"), 0);

    // Closes the machine directly, without an answer to the quit question.
    closeMachine();
    ASSERT_NE(openMachine(), nullptr);
    EXPECT_EQ(board()->getFindPatchCount(), 0);
    EXPECT_EQ(visiblePatches(), 0);
    EXPECT_FALSE(slot_->getPieceFoundThisVisit());
    spinCycle();
    advance(0.5);
    EXPECT_EQ(screen_->tips, (std::vector<std::string>{"firstPiece", "firstPiece"}));
}

// An empty board is no blank box: its nine places show faintly, under a title and
// the count of pieces found.
TEST_F(PuzzleBoardTest, AnEmptyBoardShowsItsPlacesAndCountsThePiecesFound) {
    allChances("100");
    ASSERT_NE(openMachine(), nullptr);
    // Looks the label up at each call, so it reads the text as it stands after the spin.
    auto count = [this] { return static_cast<engine::Label*>(find("puzzleCount"))->getString(); };
    for (int i = 1; i <= PuzzleGame::kTotalPatches; ++i) {
        const std::string place = "puzzlePlace" + std::to_string(i);
        EXPECT_TRUE(isShown(place)) << place;
        EXPECT_EQ(find(place)->getDisplayedOpacity(), PuzzleGame::kPlaceOpacity) << place;
    }
    EXPECT_EQ(visiblePatches(), 0);
    EXPECT_TRUE(isShown("puzzleTitle"));
    EXPECT_EQ(static_cast<engine::Label*>(find("puzzleTitle"))->getString(), "TREASURE MAP");
    EXPECT_EQ(count(), "0/9");
    spinCycle();
    EXPECT_EQ(count(), "1/9");
    EXPECT_TRUE(isShown("puzzlePatch1"));
}

TEST_F(PuzzleBoardTest, LuckyModeShowsTheWholeMapAndSwallowsTouchesOnTheBoard) {
    ASSERT_NE(openMachine(PlayTypeLuckyMode), nullptr);
    EXPECT_EQ(visiblePatches(), 9);
    EXPECT_FALSE(isShown("puzzleCount")) << "nothing was found: the map is the board's picture";
    EXPECT_EQ(board()->getFindPatchCount(), 0);
    engine::Touch touch;
    // The centre of the board must take the touch, while a point 5 units left of its edge must be
    // refused and so left for whatever lies there.
    const engine::Rect box = board()->getWorldBoundingBox();
    touch.location = engine::Vec2(box.midX(), box.midY());
    EXPECT_TRUE(board()->onTouchBegan(touch));
    touch.location = engine::Vec2(box.minX() - 5, box.midY());
    EXPECT_FALSE(board()->onTouchBegan(touch));
}

}  // namespace
}  // namespace specialstest
