// The top bar's balances: however long a balance grows, it stays between its icon and
// its Buy button, and a short one keeps the full glyph size.
#include <gtest/gtest.h>

#include <string>

#include "Classes/slotscreen/SlotLayer.h"
#include "engine/scene/Node.h"
#include "tests/slotscreen/SlotScreenFixture.h"

namespace slotscreentest {
namespace {

struct BalanceCase {
    double coins;
    int gems;
    bool fullSize;  // both numbers short enough for the unshrunk glyphs
};

class TopBarBalances : public SlotScreenTest, public ::testing::WithParamInterface<BalanceCase> {
protected:
    engine::Rect box(const std::string& name) {
        const engine::Node* node = find(name);
        return node ? node->getWorldBoundingBox() : engine::Rect();
    }
    void expectBetween(const std::string& number, const std::string& icon, const std::string& button) {
        const engine::Rect label = box(number);
        EXPECT_GT(label.minX(), box(icon).maxX()) << number << " runs into " << icon;
        EXPECT_LT(label.maxX(), box(button).minX()) << number << " runs under " << button;
    }
};

TEST_P(TopBarBalances, FitBetweenTheirIconAndBuyButton) {
    const BalanceCase balance = GetParam();
    setPlayer(balance.coins, balance.gems);
    screen()->updateUI();
    expectBetween("coinBalance", "coinIcon", "buyCoin");
    expectBetween("gemBalance", "gemIcon", "buyGem");
    if (balance.fullSize) {
        EXPECT_FLOAT_EQ(find("coinBalance")->getScaleX(), 0.257f);
        EXPECT_FLOAT_EQ(find("gemBalance")->getScaleX(), 0.257f);
    }
}

INSTANTIATE_TEST_SUITE_P(Balances, TopBarBalances,
                         ::testing::Values(BalanceCase{6000, 20, true}, BalanceCase{2049370, 100, false},
                                           BalanceCase{123456789012.0, 123456, false}),
                         [](const ::testing::TestParamInfo<BalanceCase>& balanceCase) {
                             return std::to_string(static_cast<long long>(balanceCase.param.coins)) + "coins" +
                                    std::to_string(balanceCase.param.gems) + "gems";
                         });

// Every picture of the top bar stands whole on the screen, none cut at its top edge.
TEST_F(SlotScreenTest, TheTopBarsPicturesStandWholeUnderTheScreensTop) {
    for (const char* name :
         {"home", "coinIcon", "buyCoin", "gemIcon", "buyGem", "levelStar", "levelRing", "expBarFrame", "topBar"}) {
        engine::Node* node = find(name);
        ASSERT_NE(node, nullptr) << name;
        const engine::Rect box = node->getWorldBoundingBox();
        EXPECT_LE(box.maxY(), 640.5f) << name << " is cut at the top";
        EXPECT_GE(box.minX(), -0.5f) << name;
        EXPECT_LE(box.maxX(), 1136.5f) << name;
    }
}

}  // namespace
}  // namespace slotscreentest
