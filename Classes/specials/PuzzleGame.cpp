/*
 * Keeps a count of found map pieces and shows it by uncovering stacked full-board pictures in
 * order. findPatch drives everything: it raises the count, fades in the next piece and, on the
 * ninth, starts a timed chain through completionAnimation to patchCollectCompleted, which pushes
 * the treasure-map game and empties the board again. The chain runs on the slot screen's node and
 * holds references to the board. The board listens for touches from enterEngine to exitEngine.
 */
#include "Classes/specials/PuzzleGame.h"

#include <string>

#include "Classes/slot/Slot.h"
#include "Classes/slot/SlotScreen.h"
#include "Classes/slot/Symbol.h"
#include "Classes/specials/TreasureMapLayer.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace {

// Torches burn calmly and flare while a piece appears.
constexpr float kCalmGravity = 150;
// The pull on the flames while a piece fades in; findPatch sets it and returns to kCalmGravity
// when the fade ends.
constexpr float kFlareGravity = 1000;
// Torch positions are fractions of the board picture's size, so they follow the picture if it
// changes.
constexpr float kTorchX[2] = {0.182f, 0.881f};
constexpr float kTorchFlameY = 0.079f;
constexpr float kTorchStandY = 0.047f;

}  // namespace

PuzzleGame* PuzzleGame::make(Slot* slot) {
    auto* board = new PuzzleGame();
    if (!board->initWithSlot(slot)) {
        delete board;
        return nullptr;
    }
    board->autorelease();
    return board;
}

PuzzleGame::~PuzzleGame() {
    engine::Director::shared().getTouchDispatcher().removeHandler(this);
}

// The screen is checked before anything is built, so a failed board has added nothing to it and
// make can simply delete it. On success the board adds itself to the screen; the caller must not
// add it again.
bool PuzzleGame::initWithSlot(Slot* slot) {
    using namespace engine;
    SlotScreen* screen = slot ? slot->getSlotLayer() : nullptr;
    Node* screenNode = screen ? screen->getSlotScreenNode() : nullptr;
    if (!screenNode) {
        log("PuzzleGame::initWithSlot no slot screen to put the board on");
        return false;
    }
    slot_ = slot;
    setName("puzzleBoard");
    if (!setSpriteFrame("PuzzleBottomView.png")) log("PuzzleGame::initWithSlot no PuzzleBottomView.png");
    const Size size = getContentSize();
    setPosition(static_cast<float>(UtilityTools::getAndroidFullScreenOffX()) + 1043,
                Director::shared().getWinSize().height - 326);

    // Each piece picture covers the whole board and shows only its own piece.
    patches_ = Array::create();
    // Pictures are numbered from 1 but stored from index 0, so PuzzlePatch4.png is patchAt(3).
    for (int i = 1; i <= kTotalPatches; ++i) {
        Sprite* patch = Symbol::spriteForFrame("PuzzlePatch" + std::to_string(i) + ".png");
        patch->setName("puzzlePatch" + std::to_string(i));
        patch->setAnchorPoint(Vec2(0, 0));
        patch->setPosition(0, 0);
        patch->setVisible(false);
        addChild(patch, 1);
        patches_->addObject(patch);
    }
    buildPlacesAndCaptions();
    const std::string torchPlist = slot->machineFile("Torch.plist");
    for (int i = 0; i < 2; ++i) {
        Sprite* stand = Symbol::spriteForFrame("Torch.png");
        stand->setPosition(kTorchX[i] * size.width, kTorchStandY * size.height);
        addChild(stand, 2);
        if (FileUtils::shared().isFileExist(torchPlist)) torches_[i] = ParticleSystem::create(torchPlist);
        // Without the particle file the slot stays null and just the torch stand shows;
        // setTorchGravity skips it for the same reason.
        if (!torches_[i]) continue;
        torches_[i]->setPositionType(ParticlePositionType::Free);
        torches_[i]->setPosition(kTorchX[i] * size.width, kTorchFlameY * size.height);
        torches_[i]->setGravity(Vec2(0, kCalmGravity));
        addChild(torches_[i].get(), 3);
    }
    bigPatchSymbol_ = Symbol::spriteForFrame("BigPatchSymbol.png");
    bigPatchSymbol_->setName("bigPatchSymbol");
    bigPatchSymbol_->setVisible(false);
    screenNode->addChild(this, kBoardDrawOrder);
    // The big piece hangs on the screen and not on the board, so removing the board alone would
    // leave it behind; removeFromScreen handles both.
    screenNode->addChild(bigPatchSymbol_.get(), kBigPatchDrawOrder);
    return true;
}

// The outlines are the piece pictures again, tinted brown and half transparent. They lie at order
// 0 under the pieces at order 1, so a found piece covers its own outline. The captions stand above
// the board's top edge, outside its picture.
void PuzzleGame::buildPlacesAndCaptions() {
    using namespace engine;
    const Size size = getContentSize();
    for (int i = 1; i <= kTotalPatches; ++i) {
        Sprite* place = Symbol::spriteForFrame("PuzzlePatch" + std::to_string(i) + ".png");
        place->setName("puzzlePlace" + std::to_string(i));
        place->setAnchorPoint(Vec2(0, 0));
        place->setColor(Color3B(120, 84, 48));
        place->setOpacity(kPlaceOpacity);
        addChild(place, 0);
    }
    Label* title = Label::create("TREASURE MAP", "AardvarkBold", 17);
    title->setName("puzzleTitle");
    title->setColor(Color3B(255, 214, 92));
    title->enableShadow(Color4B(0, 0, 0, 200), Vec2(1, -1));
    title->setPosition(size.width / 2, size.height + 36);
    addChild(title, 4);
    count_ = Label::create("0/9", "AardvarkBold", 20);
    count_->setName("puzzleCount");
    count_->enableShadow(Color4B(0, 0, 0, 200), Vec2(1, -1));
    count_->setPosition(size.width / 2, size.height + 14);
    addChild(count_, 4);
}

void PuzzleGame::refreshCount() {
    if (count_) count_->setString(std::to_string(found_) + "/" + std::to_string(kTotalPatches));
}

// The big piece goes first: taking the board off its parent may release the last reference to it,
// so no member may be touched after that.
void PuzzleGame::removeFromScreen() {
    if (bigPatchSymbol_) bigPatchSymbol_->removeFromParent();
    removeFromParent();
}

engine::Sprite* PuzzleGame::patchAt(int index) const {
    return patches_ ? patches_->at<engine::Sprite>(static_cast<size_t>(index)) : nullptr;
}

void PuzzleGame::setTorchGravity(float gravityY) {
    for (auto& torch : torches_)
        if (torch) torch->setGravity(engine::Vec2(0, gravityY));
}

// With 3 pieces found, a call makes found_ 4, shows the piece at index 3 and writes "4/9". The
// ninth call returns true and starts the completion. found_ then stays at 9 until
// patchCollectCompleted, so calls in between return false and cannot start a second completion.
bool PuzzleGame::findPatch() {
    using namespace engine;
    if (found_ >= kTotalPatches) return false;
    ++found_;
    refreshCount();
    if (Sprite* patch = patchAt(found_ - 1)) {
        patch->stopAllActions();
        patch->setVisible(true);
        patch->setOpacity(0);
        setTorchGravity(kFlareGravity);
        // The reference keeps the board alive until the fade is over and the callback has run.
        RefPtr<PuzzleGame> self(this);
        patch->runAction(Sequence::create(
            {FadeIn::create(0.5f), CallFunc::create([self] { self->setTorchGravity(kCalmGravity); })}));
    }
    if (slot_) slot_->playMachineEffect("fire.wav");
    if (found_ < kTotalPatches) return false;

    // The completion runs on the slot screen, so it goes on while the board moves.
    Node* screen = slot_ && slot_->getSlotLayer() ? slot_->getSlotLayer()->getSlotScreenNode() : nullptr;
    if (screen) {
        RefPtr<PuzzleGame> self(this);
        screen->runAction(
            Sequence::create({DelayTime::create(1.0f), CallFunc::create([self] { self->completionAnimation(); })}));
    }
    return true;
}

void PuzzleGame::completionAnimation() {
    using namespace engine;
    const Size win = Director::shared().getWinSize();
    for (int i = 0; i < kTotalPatches; ++i) {
        Sprite* patch = patchAt(i);
        if (!patch) continue;
        // Piece i starts after 0.2 * i seconds, so the last leaves at 1.6 s and is gone by 2.1 s,
        // before the flash begins at 9 * 0.3 = 2.7 s. Changing the delay or the number of pieces
        // means checking that gap again.
        patch->runAction(Sequence::create({DelayTime::create(0.2f * static_cast<float>(i)),
                                           EaseBackIn::create(MoveBy::create(0.5f, Vec2(-win.width / 2, 0)))}));
    }
    Node* screen = slot_ && slot_->getSlotLayer() ? slot_->getSlotLayer()->getSlotScreenNode() : nullptr;
    if (!screen) {
        // With no screen to carry the flash, the map is completed at once; the moves just started
        // are stopped there.
        patchCollectCompleted();
        return;
    }
    RefPtr<PuzzleGame> self(this);
    screen->runAction(Sequence::create({DelayTime::create(9 * 0.3f), CallFunc::create([self, screen] {
                                            LayerColor* flash = LayerColor::create(Color4B(255, 255, 255, 0));
                                            flash->setName("puzzleFlash");
                                            screen->addChild(flash, kFlashDrawOrder);
                                            // The board is reset at 3.2 s, when the flash is fully
                                            // opaque, so the jump back to an empty board and the
                                            // scene change happen behind white. TreasureMapLayer
                                            // opens under white as well.
                                            flash->runAction(Sequence::create(
                                                {FadeTo::create(0.5f, 255),
                                                 CallFunc::create([self] { self->patchCollectCompleted(); }),
                                                 FadeOut::create(0.5f), RemoveSelf::create()}));
                                        })}));
}

void PuzzleGame::patchCollectCompleted() {
    if (slot_) {
        if (engine::Scene* game = TreasureMapLayer::scene(slot_)) {
            engine::Director::shared().pushScene(game);
        } else {
            // Without its game the map still has to let the spin cycle end.
            engine::log("PuzzleGame::patchCollectCompleted the treasure-map game could not be built");
            // The same state that TreasureMapLayer::actionLeave reports, so the machine goes on as
            // if the game had been played.
            slot_->changeState2(SlotTreasureMapOver);
        }
    }
    found_ = 0;
    refreshCount();
    for (int i = 0; i < kTotalPatches; ++i) {
        engine::Sprite* patch = patchAt(i);
        if (!patch) continue;
        patch->stopAllActions();
        // completionAnimation moved the pieces half a screen to the left; without this the next
        // map's pieces would fade in out of place.
        patch->setPosition(0, 0);
        patch->setVisible(false);
    }
}

// found_ is left alone, so this changes what is seen and not how many pieces findPatch still
// accepts.
void PuzzleGame::setComplete() {
    // The whole map is the board's picture then, not pieces found.
    if (count_) count_->setVisible(false);
    for (int i = 0; i < kTotalPatches; ++i) {
        engine::Sprite* patch = patchAt(i);
        if (!patch) continue;
        patch->setVisible(true);
        patch->setOpacity(255);
    }
}

// Returning true claims the touch, so whatever lies below the board does not react. A hidden board
// claims nothing.
bool PuzzleGame::onTouchBegan(engine::Touch& touch) {
    return isVisibleOnScreen() && getWorldBoundingBox().containsPoint(touch.location);
}

void PuzzleGame::enterEngine() {
    Sprite::enterEngine();
    engine::Director::shared().getTouchDispatcher().addHandler(this, kTouchPriority, true, this);
}

void PuzzleGame::exitEngine() {
    // The handler is registered by plain pointer, so it must be gone before the board is; the
    // destructor removes it once more.
    engine::Director::shared().getTouchDispatcher().removeHandler(this);
    Sprite::exitEngine();
}
