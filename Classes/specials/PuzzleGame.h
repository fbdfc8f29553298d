#pragma once
// The treasure-map board on the slot screen: nine pieces the player collects from
// map symbols during one visit to a machine. Each new piece fades in while the two
// torches flare; the ninth completes the map, which flies off to the left under a
// white flash and opens the treasure-map game. Every visit starts with an empty
// board (nothing is stored); in Lucky Mode play the board shows the whole map.
//
// An empty board still says what it is for: the nine places show as faint outlines of
// their pieces, titled "TREASURE MAP" with the count found so far ("0/9").
//
// The board is added to the slot screen at draw order 3 and the big piece picture at
// draw order 4 when it is made; removeFromScreen takes both off again. While on
// screen the board swallows the touches that begin on it (priority 0).
//
// Node names: "puzzleBoard", "puzzlePatch1" .. "puzzlePatch9", "puzzlePlace1" ..
// "puzzlePlace9" (the outlines), "puzzleTitle", "puzzleCount", "bigPatchSymbol".
#include "Classes/slot/PieceBoard.h"
#include "engine/core/Value.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/TouchDispatcher.h"

class PuzzleGame : public PieceBoard, public engine::TouchHandler {
public:
    static constexpr int kTotalPatches = 9;
    static constexpr int kBoardDrawOrder = 3;
    static constexpr int kBigPatchDrawOrder = 4;
    static constexpr int kFlashDrawOrder = 5;
    static constexpr int kTouchPriority = 0;
    // How strongly the outline of a place not yet found shows.
    static constexpr uint8_t kPlaceOpacity = 120;

    // The empty board on the machine's screen; nullptr without a machine or screen.
    static PuzzleGame* make(Slot* slot);
    ~PuzzleGame() override;
    const char* getTypeName() const override { return "PuzzleGame"; }

    virtual Slot* getslot() const { return slot_; }
    void setslot(Slot* slot) override { slot_ = slot; }
    virtual engine::Array* getpuzzlePatchArray() const { return patches_.get(); }
    virtual void setpuzzlePatchArray(engine::Array* patches) { patches_ = patches; }
    engine::Sprite* getbigPatchSymbol() const override { return bigPatchSymbol_.get(); }
    virtual void setbigPatchSymbol(engine::Sprite* sprite) { bigPatchSymbol_ = sprite; }

    // Adds one piece; true when it completed the map (the treasure-map game follows
    // after the completion animation). A full board takes nothing more.
    bool findPatch() override;
    int getFindPatchCount() const override { return found_; }
    // Shows the whole map (Lucky Mode play); the count stays as it is.
    void setComplete() override;
    // Takes the board and the big piece off the screen (the machine is going away).
    void removeFromScreen() override;

    bool onTouchBegan(engine::Touch& touch) override;

private:
    PuzzleGame() = default;
    bool initWithSlot(Slot* slot);
    engine::Sprite* patchAt(int index) const;
    void setTorchGravity(float gravityY);
    void buildPlacesAndCaptions();
    void refreshCount();
    void completionAnimation();
    // The white flash is opaque: the map is collected and the game pushed.
    void patchCollectCompleted();
    void enterEngine() override;
    void exitEngine() override;

    Slot* slot_ = nullptr;
    engine::RefPtr<engine::Array> patches_;
    engine::RefPtr<engine::Sprite> bigPatchSymbol_;
    engine::RefPtr<engine::ParticleSystem> torches_[2];
    engine::Label* count_ = nullptr;  // a child of the board
    int found_ = 0;
};
