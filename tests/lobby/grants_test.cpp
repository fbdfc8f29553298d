// What a grant does on screen: the balances in the lobby's top bar follow at once and a
// short note says what came, for every way the lobby's player is given coins or gems
// (a pack, a bundle or an offer-wall reward reported by the store, a collection claim,
// the invitation award of the settings), standing clear of what the player reads and
// presses.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/SettingLayer.h"
#include "Classes/store/InAppPurchase.h"
#include "Classes/ui/DialogKeyHandler.h"
#include "Classes/ui/DialogKeys.h"
#include "Classes/ui/GrantToast.h"
#include "bridge/StoreEventHandler.h"
#include "engine/scene/Director.h"
#include "engine/scene/GlyphLabel.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

// Each grant is carried out in the running lobby, then checked in three places: the player's
// stored balances, the glyph labels of the top bar, and the note's text, position and lifetime.
// The cases of the main test share one game, so each is measured against balances read just before
// its grant and has to leave no note behind for the next. The expected wording comes from
// GrantToast::textFor, which a separate test pins to literal strings. The last test sends product
// ids that must produce no note.
class GrantTest : public LobbyTest {
protected:
    std::string glyphs(const std::string& name) {
        auto* label = dynamic_cast<engine::GlyphLabel*>(node(name));
        return label ? label->getString() : "<none>";
    }
    // Formats without decimals or an exponent, so 757200.0 becomes "757200" and can be compared
    // with the bar's text; std::to_string on a double would add six decimals.
    static std::string whole(double coins) {
        char text[48];
        std::snprintf(text, sizeof text, "%0.0f", coins);
        return text;
    }
    // The note covers no button and no text a player can use or read now: those of the
    // topmost pop-up while one is open, else those of the lobby's top bar; and it stands
    // whole on the screen.
    void expectNoteClear(const std::string& what) {
        engine::Node* note = node("grantToast");
        ASSERT_NE(note, nullptr) << what;
        const engine::Rect box = note->getWorldBoundingBox();
        EXPECT_TRUE(box.minX() >= 0 && box.maxX() <= 1136 && box.minY() >= 0 && box.maxY() <= 640)
            << what << ": the note is cut";
        std::vector<engine::Node*> needed;
        // A handler is not necessarily a node, hence the cast. If it fails, collectNeeded returns
        // at once on null and the list stays empty, which the check below reports.
        const auto popUps = DialogKeys::handlersOnScreen(engine::Director::shared().getRunningScene());
        if (!popUps.empty()) {
            collectNeeded(dynamic_cast<engine::Node*>(popUps.front()), needed);
        } else {
            // Names not found are skipped, so a bar lacking one of these still gets its other
            // items checked.
            for (const char* name :
                 {"coinBalance", "gemBalance", "buyCoins", "buyGems", "levelNumber", "expBar", "carouselPrev"})
                if (engine::Node* found = node(name)) needed.push_back(found);
        }
        // With an empty list the loop below would pass without having compared anything.
        EXPECT_FALSE(needed.empty()) << what;
        for (engine::Node* item : needed)
            EXPECT_FALSE(box.intersectsRect(item->getWorldBoundingBox()))
                << what << ": the note covers " << item->getName() << " (" << item->getTypeName() << ")";
    }
    // Walks the tree depth first. A hidden node ends the walk for its whole subtree, since its
    // children are not drawn either, and the note itself is left out because it would always
    // intersect its own box.
    static void collectNeeded(engine::Node* root, std::vector<engine::Node*>& out) {
        if (!root || !root->isVisible() || root->getName() == "grantToast") return;
        const bool readOrPressed = dynamic_cast<engine::MenuItem*>(root) || dynamic_cast<engine::Label*>(root) ||
                                   dynamic_cast<engine::GlyphLabel*>(root);
        // Labels with no width, such as those with empty text, cover no area and are not
        // collected. The walk still goes on into the children of a collected item, so a button and
        // the label inside it are both recorded.
        if (readOrPressed && root->getWorldBoundingBox().size.width > 0) out.push_back(root);
        for (const auto& child : root->getChildren()) collectNeeded(child.get(), out);
    }
};

// The text is built from the two numbers alone, so no lobby is started. A zero amount drops its
// part, exactly 1 takes the singular, and two spaces join coins to gems.
TEST(GrantToastText, NamesWhatCameInTheRightNumber) {
    EXPECT_EQ(GrantToast::textFor(7200, 0), "+7200 coins");
    EXPECT_EQ(GrantToast::textFor(1, 0), "+1 coin");
    EXPECT_EQ(GrantToast::textFor(0, 1), "+1 gem");
    EXPECT_EQ(GrantToast::textFor(7200, 50), "+7200 coins  +50 gems");
    EXPECT_EQ(GrantToast::textFor(0, 0), "") << "nothing granted, nothing shown";
}

TEST_F(GrantTest, EveryGrantShowsWhatItGaveAndTheBalancesFollowAtOnce) {
    startGame();
    InAppPurchase::sharedInAppPurchase();  // the store's reports are granted from now on
    Game* game = Game::sharedGame();
    // Returns a closure, so the purchase is reported when the loop reaches its case and not while
    // the table is built. It keeps just the pointer, which stays valid because the ids are string
    // literals.
    auto report = [](const char* productId) { return [productId] { StoreEventHandler::onMarketPurchase(productId); }; };
    // The last argument selects the currency: 1 for coins, 2 for gems. Both amounts are read
    // before the claim is made, as the table needs them up front.
    const double claimCoins = game->getCollectionReward(1, 1, 1);
    const int claimGems = game->getCollectionReward(1, 1, 2);
    struct Case {
        const char* what;
        std::function<void()> grant;
        double coins;
        int gems;
    };
    const Case cases[] = {
        {"a coin pack", report("com.velcaro.quillreels.coins2"), 7200, 0},
        {"a gem pack", report("com.velcaro.quillreels.gems2"), 0, 33},
        {"the starter pack", report("com.velcaro.quillreels.newbiepack"), 7200, 50},
        {"promotion 2", report("com.velcaro.quillreels.promotion2"), 750000, 350},
        {"a new promotion", report("com.velcaro.quillreels.newPromotion4"), 0, 1000},
        {"the free-coins offer wall", report("tapjoyfreecash_250"), 250, 0},
        {"a collection claim",
         [&] {
             // Fills all five items to the number the collection needs, then rebuilds the lobby
             // before the card is tapped, so that the card and its pop-up work from the full
             // collection.
             for (int k = 1; k <= 5; ++k) user()->modifSlotCollectionItem(1, game->getCollectionNeedItem(1, 1, k), k);
             home()->updateUI();
             tapNode("cardCollection1");
             tapNode("collectionClaim");
         },
         claimCoins, claimGems},
        {"the settings' invitation",
         [&] {
             tapNode("settings");
             tapNode("settingInviteEmail");
         },
         SettingLayer::kInviteCoins, 0},
        {"a pack bought in the shop",
         [&] {
             // The invitation case leaves the settings open so that its note is checked against
             // them. They are removed here, through the parent of their background, before the
             // shop button is tapped.
             if (engine::Node* settings = node("settingBackground")) settings->getParent()->removeFromParent();
             tapNode("buyCoins");
             advance(0.6);
             report("com.velcaro.quillreels.coins0")();
         },
         2200, 0},
    };
    for (const Case& c : cases) {
        const double coins = user()->getUserCoins();
        const int gems = user()->getGems();
        c.grant();
        // No advance() call stands between the grant and these four checks, so the labels have to
        // be updated by the grant itself and not by some later refresh.
        EXPECT_EQ(user()->getUserCoins(), coins + c.coins) << c.what;
        EXPECT_EQ(user()->getGems(), gems + c.gems) << c.what;
        EXPECT_EQ(glyphs("coinBalance"), whole(user()->getUserCoins())) << c.what << ": the top bar is not stale";
        EXPECT_EQ(glyphs("gemBalance"), std::to_string(user()->getGems())) << c.what;

        advance(0.5);
        engine::Node* note = node("grantToastText");
        ASSERT_NE(note, nullptr) << c.what << ": no word of what was granted";
        EXPECT_TRUE(note->isVisibleOnScreen()) << c.what;
        EXPECT_GT(note->getDisplayedOpacity(), 200) << c.what;
        EXPECT_EQ(static_cast<engine::Label*>(note)->getString(), GrantToast::textFor(c.coins, c.gems)) << c.what;
        expectNoteClear(c.what);
        // Counted from the grant this is kShowSeconds plus 1.5 seconds, so the note must be gone
        // and the next case cannot find an old one.
        advance(GrantToast::kShowSeconds + 1);
        EXPECT_EQ(node("grantToast"), nullptr) << c.what << ": the note goes by itself";
        // The claim leaves its pop-up open. It is removed only now because expectNoteClear had to
        // measure the note against it.
        if (engine::Node* collection = node("collectionBackground")) collection->getParent()->removeFromParent();
    }
}

TEST_F(GrantTest, AReportThatGrantsNothingShowsNothing) {
    startGame();
    InAppPurchase::sharedInAppPurchase();
    // An amount of zero, an amount that is not a number, and an id that merely begins like the
    // valid coins2: matching by prefix would wrongly grant 7200 coins for the last.
    for (const char* id : {"tapjoyfreecash_0", "tapjoyfreecash_x", "com.velcaro.quillreels.coins22"}) {
        StoreEventHandler::onMarketPurchase(id);
        // The same half second after which the granting cases expect to see their note, so finding
        // none here means something.
        advance(0.5);
        EXPECT_EQ(node("grantToast"), nullptr) << id;
    }
}

}  // namespace
}  // namespace lobbytest
