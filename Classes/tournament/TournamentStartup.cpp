/*
 * Ties the tournament's network calls to the start-up hooks and puts the prize message on screen.
 * installHooks hands out callbacks: the two launch calls run when the start-up invokes them, and
 * the prize presenter leads to showPrize. showPrize asks prizeScreen for a place and only logs
 * when there is none.
 */
#include "Classes/tournament/TournamentStartup.h"

#include <cstdio>

#include "Classes/content/GameNetworking.h"
#include "Classes/core/Game.h"
#include "Classes/core/GameStartup.h"
#include "Classes/core/LobbyOnScreen.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/slot/Slot.h"
#include "Classes/slot/SlotScreen.h"
#include "Classes/tournament/WaitingLayer.h"
#include "Classes/ui/TipsLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"

namespace {

constexpr int kPrizeDrawOrder = 5;

// The screen a prize message may show on, or nullptr.
engine::Node* prizeScreen() {
    Game* game = Game::sharedGame();
    if (auto* lobby = dynamic_cast<engine::Node*>(game->getCurHomeLayer()); lobby && lobby->isRunning()) return lobby;
    // A lobby that exists but is not running falls through to the machine, which counts only while
    // idle, so the message does not cover a spin.
    auto* slot = dynamic_cast<Slot*>(game->getCurSlot());
    if (!slot || slot->getstate() != SlotIdle || !slot->getSlotLayer()) return nullptr;
    engine::Node* screen = slot->getSlotLayer()->getSlotScreenNode();
    return screen && screen->isRunning() ? screen : nullptr;
}

}  // namespace

void TournamentStartup::installHooks() {
    GameStartup::Hooks& hooks = GameStartup::hooks();
    hooks.uploadMatchScoreAtLaunch = [] { GameNetworking::sharedNetworking()->uploadMatchScoreAtLaunch(); };
    hooks.getMatchWinData = [] { GameNetworking::sharedNetworking()->getMatchWinData(); };
    GameNetworking::sharedNetworking()->setPrizePresenter(&TournamentStartup::showPrize);
    // The maker builds a new screen at each call, and its result may be null, as create can fail.
    HomeLayer::setRankingListMaker([]() -> engine::Node* { return WaitingLayer::create(1); });
}

void TournamentStartup::showPrize(double bonus) {
    engine::Node* screen = prizeScreen();
    if (!screen) {
        engine::log("TournamentStartup::showPrize %.0f coins paid; no screen to tell it on", bonus);
        return;
    }
    TipsLayer* dialog = TipsLayer::make(TipsNone, TipsOK, TipsNone);
    if (!dialog) return;
    char text[160];
    // Printed without decimals, so 2500.0 reads 2500; snprintf cuts a text too long for the
    // buffer.
    std::snprintf(text, sizeof text, "You have won %0.0f coins in the last Lucky Mode tournament!", bonus);
    dialog->setName("prizeDialog");
    dialog->setTitle("Congratulations!");
    dialog->setTips(text);
    dialog->setDefaultCBt(true);
    engine::AudioEngine::shared().playEffect("congrats_voice.wav");
    dialog->showIn(screen, kPrizeDrawOrder);
}
