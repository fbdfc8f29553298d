/*
 * Makes its tournament requests while it covers the screen, then gives way on the same parent to
 * the board, the error dialog or a new mode-1 screen. onEnter picks the request by mode, and the
 * answer comes back to onRankAnswer or onReportAnswer; in mode 2 a good report leads on to the
 * rank request. requesting_ is set for as long as an answer is due. Both handlers read the parent
 * before the screen removes itself, since that is where the next layer goes.
 */
#include "Classes/tournament/WaitingLayer.h"

#include "Classes/content/GameNetworking.h"
#include "Classes/core/Game.h"
#include "Classes/core/LobbyOnScreen.h"
#include "Classes/core/User.h"
#include "Classes/lobby/LeaderboardLobby.h"
#include "Classes/slot/Slot.h"
#include "Classes/tournament/RankingLayer.h"
#include "Classes/ui/TipsLayer.h"
#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

WaitingLayer::WaitingLayer(int mode) : NoTouchLayer({0, 0, 0, 180}), mode_(mode) {}

WaitingLayer* WaitingLayer::create(int mode) {
    if (mode < 1 || mode > 4) {
        engine::log("WaitingLayer::create no mode %d", mode);
        return nullptr;
    }
    auto* layer = new WaitingLayer(mode);
    if (!layer->buildUI()) {
        // Until autoreleased takes it the new layer belongs to this function alone, so a failed
        // build is released by hand.
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

bool WaitingLayer::buildUI() {
    // Modes 2, 3 and 4 all build the replay board, though mode 3 ends without showing it. It is
    // built before any request, so a failure stops create and not the handling of an answer.
    ranking_ = mode_ == 1 ? RankingLayer::create4Home() : RankingLayer::create4Replay();
    tips_ = TipsLayer::make(TipsNone, TipsOK, TipsNone);
    if (!ranking_ || !tips_) {
        engine::log("WaitingLayer::buildUI the board or the error dialog cannot be built");
        return false;
    }
    tips_->setTitle("Lucky Mode");

    const engine::Size win = engine::Director::shared().getWinSize();
    const engine::Vec2 centre(win.width / 2, win.height / 2);
    if (engine::Sprite* background = engine::Sprite::create("DialogBg.png")) {
        background->setName("waitingBackground");
        background->setPosition(centre);
        addChild(background);
    }
    engine::Label* text = engine::Label::create("Connecting to service...", "Arial", 38, {500, 55},
                                                engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    text->setName("waitingText");
    text->setPosition(centre);
    addChild(text);
    // A slow breath of the text says the game is waiting, not stuck.
    text->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::FadeTo::create(0.6f, 120), engine::FadeTo::create(0.6f, 255)})));
    return true;
}

void WaitingLayer::onEnter() {
    // Shown again while its request is still out (its scene came back from under a
    // pushed one): the answer on its way serves.
    if (requesting_) return;
    if (mode_ == 1 || mode_ == 4) {
        getRankDataFromService();
        return;
    }
    if (mode_ == 3) {
        uploadMatchScore();
        return;
    }
    // Only mode 2 gets here. A null profile counts as nothing to report.
    const User* profile = Game::sharedGame()->getUser();
    if (profile && profile->getisNeedUploadMatchScore()) {
        uploadMatchScore();
        return;
    }
    // Nothing to report: no request, and no screen left blocking the machine.
    engine::log("WaitingLayer::onEnter mode 2 with no pending report; nothing is sent");
    removeFromParent(true);
}

void WaitingLayer::getRankDataFromService() {
    requesting_ = true;
    engine::RefPtr<WaitingLayer> self(this);
    GameNetworking::sharedNetworking()->requestRank(
        [self](const engine::HttpResponse& response) { self->onRankAnswer(response); });
}

void WaitingLayer::uploadMatchScore() {
    requesting_ = true;
    engine::RefPtr<WaitingLayer> self(this);
    GameNetworking::sharedNetworking()->reportScore(
        mode_ == 3, [self](const engine::HttpResponse& response) { self->onReportAnswer(response); });
}

void WaitingLayer::onRankAnswer(const engine::HttpResponse& response) {
    // Cleared first, so that the screen can ask again if it is shown once more after a dropped
    // answer.
    requesting_ = false;
    engine::Node* parent = getParent();
    if (!parent) {
        engine::log("WaitingLayer::onRankAnswer the screen was closed; the answer is dropped");
        return;
    }
    if (!response.isOk()) {
        showError();
        return;
    }
    // Filled before it is added, so the board does not appear with zeros.
    ranking_->refreshWithData(response.body);
    if (ranking_->getParent()) ranking_->removeFromParent(true);
    parent->addChild(ranking_.get(), kRankingDrawOrder);
    removeFromParent(true);
}

void WaitingLayer::onReportAnswer(const engine::HttpResponse& response) {
    requesting_ = false;
    User* profile = Game::sharedGame()->getUser();
    if (mode_ != 3 && profile) {
        // The pending flag follows the answer even when the screen has gone meanwhile;
        // a report refused for good is dropped, as it can never succeed.
        if (GameNetworking::refusesForGood(response)) {
            engine::log("WaitingLayer::onReportAnswer the server refused the run for good (%ld); dropped",
                        response.statusCode);
        }
        // 200 gives false; 401 is no success but final, so false too; 503 gives true and the
        // report waits for the next start. This is saved before the parent check, so a closed
        // screen does not lose the result.
        profile->setisNeedUploadMatchScore(!response.isOk() && !GameNetworking::refusesForGood(response));
        Game::sharedGame()->save();
    }
    engine::Node* parent = getParent();
    if (!parent) {
        engine::log("WaitingLayer::onReportAnswer the screen was closed; the answer is dropped");
        return;
    }
    if (!response.isOk()) {
        showError();
        return;
    }
    if (mode_ != 3) {
        getRankDataFromService();
        return;
    }
    engine::RefPtr<WaitingLayer> keep(this);
    removeFromParent(true);
    // Without a LeaderboardLobby as the home layer, a mode-1 screen goes straight onto the old
    // parent.
    if (auto* lobby = dynamic_cast<LeaderboardLobby*>(Game::sharedGame()->getCurHomeLayer())) {
        lobby->renameActionLearderBoard();
    } else if (WaitingLayer* board = WaitingLayer::create(1)) {
        parent->addChild(board, kRankingDrawOrder);
    }
}

// Needs a parent; both callers check for one first.
void WaitingLayer::showError() {
    engine::Node* parent = getParent();
    tips_->setTips(kErrorText);
    // The dialog may stay on screen after this screen is gone, so its OK needs nothing
    // of this screen: it closes the dialog, and in mode 2 it leaves the machine.
    TipsLayer* dialog = tips_.get();
    const bool leaveMachine = mode_ == 2;
    // The callback holds the dialog by plain pointer: the dialog keeps the callback, so a counted
    // reference would keep the dialog alive through itself.
    tips_->setCBtCallback(ButtonCallback::createUnretained([dialog, leaveMachine] {
        dialog->shutOff();
        if (!leaveMachine) return;
        if (auto* slot = dynamic_cast<Slot*>(Game::sharedGame()->getCurSlot())) slot->slotExit();
    }));
    if (tips_->getParent()) tips_->removeFromParent(true);
    parent->addChild(tips_.get(), kDialogDrawOrder);
    removeFromParent(true);
}

// tips_ and ranking_ stay set after the hand-over, so this also reaches a board or dialog that
// already stands on the parent.
void WaitingLayer::releaseObject() {
    if (tips_) tips_->setAllCallbackNULL();
    if (ranking_) ranking_->releaseObject();
}
