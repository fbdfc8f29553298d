/*
 * Fills the shared offer layer with the starter pack's picture and product, ties its countdown to
 * the user's first launch, and pays the pack's reward. The payout is static and touches no offer
 * object, so it works with the dialog closed.
 */
#include "Classes/store/NewbiePackerLayer.h"

#include "Classes/core/Game.h"
#include "Classes/store/ProductCatalogue.h"
#include "Classes/ui/Click.h"
#include "engine/core/Clock.h"
#include "engine/scene/Autorelease.h"

namespace {
constexpr double kCoins = 7200;
constexpr int kGems = 50;
}  // namespace

void NewbiePackerLayer::rewardUser4NewbiePack() {
    Game* game = Game::sharedGame();
    User* user = game->getUser();
    if (!user) return;
    user->earnCoins(kCoins);
    user->addGems(kGems);
    game->refreshUserLabel();
    user->setIsBuyNewbiePack(1);
    game->save();
}

NewbiePackerLayer* NewbiePackerLayer::make() {
    auto* offer = engine::autoreleased(new NewbiePackerLayer());
    return offer->buildUI("NewBiePackDetail.png") ? offer : nullptr;
}

std::string NewbiePackerLayer::productId() const {
    return ProductCatalogue::kNewbiePack;
}

void NewbiePackerLayer::popup(engine::Node* parent, int z) {
    // Repeats the base's test because the base returns without a sign; otherwise an offer already
    // showing would have its countdown restarted.
    if (!parent || getParent()) return;
    OfferLayer::popup(parent, z);
    User* user = Game::sharedGame()->getUser();
    const long long since = user ? static_cast<long long>(engine::Clock::now()) - user->getfirstLaunchTime() : 0;
    // A day after first launch, 432000 - 86400 = 345600 seconds remain.
    if (clock_) clock_->startCountDown(static_cast<int>(kOfferSeconds - since), kOfferSeconds);
    showCountdown(clock_ != nullptr);
}

void NewbiePackerLayer::onExit() {
    if (clock_) clock_->setPause(true);
    OfferLayer::onExit();
}
