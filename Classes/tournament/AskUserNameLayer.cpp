/*
 * Collects a name in an edit box and leads on to the next waiting screen. The buttons and keys
 * reach finishEntry directly, while the end of typing reaches it through a timer one frame later;
 * finished_ lets the first of them through and turns the rest away. The two origin flags choose
 * the next screen's mode, and its draw order follows from the mode. The edit box code relies on
 * the return key being reported before the end of editing, because that is how a finished name is
 * told from a dismissed keyboard.
 */
#include "Classes/tournament/AskUserNameLayer.h"

#include "Classes/core/Game.h"
#include "Classes/core/LobbyOnScreen.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/lobby/LeaderboardLobby.h"
#include "Classes/tournament/WaitingLayer.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

AskUserNameLayer::AskUserNameLayer(bool fromLeaderboard, bool fromHomeLeaderboard)
    : NoTouchLayer({0, 0, 0, 180}), fromLeaderboard_(fromLeaderboard), fromHome_(fromHomeLeaderboard) {}

AskUserNameLayer* AskUserNameLayer::create(bool fromLeaderboard, bool fromHomeLeaderboard) {
    auto* layer = new AskUserNameLayer(fromLeaderboard, fromHomeLeaderboard);
    if (!layer->buildUI()) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

// editBox_ is null until this has run. The other methods use it unchecked because create hands out
// no layer whose buildUI failed.
bool AskUserNameLayer::buildUI() {
    engine::Sprite* background = engine::Sprite::create("NameBG@2x.png");
    engine::NineSliceSprite* field = engine::NineSliceSprite::create("inputBk.png");
    if (!background || !field) {
        engine::log("AskUserNameLayer::buildUI the name entry's pictures are missing");
        return false;
    }
    const engine::Size win = engine::Director::shared().getWinSize();
    background->setName("nameBackground");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background);
    const float w = background->getContentSize().width, h = background->getContentSize().height;

    engine::Label* title =
        engine::Label::create("Enter your name for the leaderboard", "Helvetica-Bold", 34, {0.9f * w, 90},
                              engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    title->setName("nameTitle");
    title->setColor({255, 214, 90});
    title->enableShadow({0, 0, 0, 255}, {3, -3});
    title->setPosition(0.5f * w, 0.74f * h);
    background->addChild(title);

    editBox_ = engine::EditBox::create({420, 84}, field);
    editBox_->setName("nameEditBox");
    editBox_->setMaxLength(kMaxNameLength);
    editBox_->setPlaceholder("Your name");
    editBox_->setFont("Helvetica-Bold", 36);
    editBox_->setFontColor({96, 57, 19});
    editBox_->setReturnType(engine::KeyboardReturnType::Done);
    editBox_->setDelegate(this);
    editBox_->setPosition(0.5f * w, 0.45f * h);
    background->addChild(editBox_);

    DialogMenu* cancel = UtilityTools::createDialogButton("Cancel.png", this, &AskUserNameLayer::actionCancel);
    DialogMenu* ok = UtilityTools::createDialogButton("OK.png", this, &AskUserNameLayer::actionOK);
    // The background is already attached at this point; create releases the layer, and its
    // children go with it.
    if (!cancel || !ok) return false;
    cancel->getChildren().front()->setName("nameCancel");
    cancel->setPosition(0.28f * w, 0.16f * h);
    background->addChild(cancel);
    ok->getChildren().front()->setName("nameOK");
    ok->setPosition(0.72f * w, 0.16f * h);
    background->addChild(ok);
    return true;
}

// fromHome_ counts only together with fromLeaderboard_: the pair (false, true) still gives 2,
// (true, true) gives 3 and (true, false) gives 4.
int AskUserNameLayer::nextMode() const {
    if (!fromLeaderboard_) return 2;
    return fromHome_ ? 3 : 4;
}

int AskUserNameLayer::nextDrawOrder() const {
    return nextMode() == 3 ? 10 : 4;
}

// The keyboard comes up as soon as the dialog shows.
void AskUserNameLayer::onEnter() {
    editBox_->open();
}

void AskUserNameLayer::actionOK(engine::Ref*) {
    engine::AudioEngine::shared().playEffect("button.wav");
    finishEntry(true);
}

void AskUserNameLayer::actionCancel(engine::Ref*) {
    engine::AudioEngine::shared().playEffect("button.wav");
    finishEntry(false);
}

bool AskUserNameLayer::closeByBackKey() {
    actionCancel(nullptr);
    return true;
}

bool AskUserNameLayer::pressByEnterKey() {
    if (editBox_->isEditing()) {
        // This ends the typing and leaves the outcome to the edit box callbacks, whereas the OK
        // branch below finishes at once.
        editBox_->done();
    } else {
        actionOK(nullptr);
    }
    return true;
}

void AskUserNameLayer::editBoxReturn(engine::EditBox*) {
    // Just a note for editBoxEditingDidEnd, which reads it to choose between accepting and
    // cancelling.
    returnPressed_ = true;
}

void AskUserNameLayer::editBoxEditingDidEnd(engine::EditBox*) {
    // Editing also ends when the dialog is taken off the screen unanswered; the entry is
    // finished on the next frame, which a dialog that has left never sees (its timers
    // stop with it). The return key accepts; the keyboard put away cancels.
    if (finished_) return;
    // Copied and then cleared, so a return press from this round of typing cannot accept a later
    // one.
    const bool accepted = returnPressed_;
    returnPressed_ = false;
    // A delay of 0 means the next frame. The name of the timer lets finishEntry drop it when a
    // button answers first.
    scheduleOnce([this, accepted](float) { finishEntry(accepted); }, 0, "nameEntryEnd");
}

void AskUserNameLayer::finishEntry(bool accepted) {
    if (finished_) return;
    // Set before the edit box is closed below, because closing ends the editing and may call
    // editBoxEditingDidEnd, which must not queue a second finish.
    finished_ = true;
    // If the end of typing has queued a cancel and OK is pressed before the next frame, OK wins
    // and the queued cancel is dropped.
    unschedule("nameEntryEnd");
    engine::RefPtr<AskUserNameLayer> keep(this);
    if (editBox_->isEditing()) editBox_->close();
    if (accepted) {
        ZephConfig* config = ZephConfig::sharedConfig();
        // The name is stored before the waiting screen is created further down, so that screen
        // already finds the new one.
        config->setUserName(engine::String::create(editBox_->getText()));
        config->saveState();
    }

    engine::Node* parent = getParent();
    const int mode = nextMode();
    if (!accepted && mode == 3) {
        // No rename to report: back to the lobby's board.
        if (auto* lobby = dynamic_cast<LeaderboardLobby*>(Game::sharedGame()->getCurHomeLayer())) {
            lobby->renameActionLearderBoard();
        } else if (WaitingLayer* board = parent ? WaitingLayer::create(1) : nullptr) {
            // Reached when the current home layer is not the leaderboard lobby. The mode is still
            // 3 here, so the board goes in at draw order 10.
            parent->addChild(board, nextDrawOrder());
        }
    } else if (parent) {
        if (WaitingLayer* waiting = WaitingLayer::create(mode)) parent->addChild(waiting, nextDrawOrder());
    }
    // The dialog outlives its answer by kCloseDelay; a button pressed in that time clicks but
    // changes nothing, since finished_ is set.
    runAction(engine::Sequence::create({engine::DelayTime::create(kCloseDelay), engine::RemoveSelf::create()}));
}
