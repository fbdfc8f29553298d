// How wins look: the coin shower's size by the step's ratio to the bet and its coins'
// bouncing paths, the big-win count, the drawn paylines and the five-in-a-row banner.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/core/User.h"
#include "Classes/slot/Slot.h"
#include "Classes/slotscreen/AnimationBigWin.h"
#include "Classes/slotscreen/DelLineSprite.h"
#include "Classes/slotscreen/LineSprite.h"
#include "Classes/slotscreen/OneCoinWinAnimation.h"
#include "Classes/slotscreen/SlotLayer.h"
#include "Classes/slotscreen/WinCoinsAnimation.h"
#include "engine/scene/Director.h"
#include "tests/slotscreen/SlotScreenFixture.h"

namespace slotscreentest {
namespace {

struct ShowerCase {
    double ratio;
    int coins;
};

// Exactly 0.5, 1.5 and 3 times the bet still get 3, 6 and 10 coins; above 3, none.
TEST(CoinShowerSize, FollowsTheStepWinOverTheTotalBet) {
    const ShowerCase cases[] = {{0.1, 3},     {0.5, 3},  {0.5001, 6}, {1.5, 6},
                                {1.5001, 10}, {3.0, 10}, {3.0001, 0}, {40, 0}};
    for (const ShowerCase& c : cases) EXPECT_EQ(WinCoinsAnimation::coinsForRatio(c.ratio), c.coins) << c.ratio;
}

// Counts the landings of a path on the floor: every point where a fall turns into a
// rise again (a bounce), plus the last point, where the fifth landing ends it.
int bounces(const std::vector<engine::Vec2>& path) {
    int n = 0;
    for (size_t i = 1; i + 1 < path.size(); ++i)
        if (path[i].y < path[i - 1].y && path[i + 1].y > path[i].y) ++n;
    return n;
}

TEST(CoinPath, EndsAtItsFifthLandingAfterFourBounces) {
    const float floorY = 160;
    for (float vy : {70.0f, 89.0f, 109.0f}) {
        for (float vx : {-23.0f, 4.0f, 17.0f}) {
            const engine::Vec2 start(480, floorY);
            const std::vector<engine::Vec2> path = OneCoinWinAnimation::computePath(start, floorY, vx, vy);
            ASSERT_GT(path.size(), 5u);
            EXPECT_EQ(path.front(), start);
            EXPECT_EQ(bounces(path), 4) << "vx " << vx << " vy " << vy;
            for (const engine::Vec2& p : path) EXPECT_GE(p.y, floorY);
            // Horizontal speed is constant: every step moves vx x t.
            EXPECT_NEAR(path[1].x - path[0].x, vx * OneCoinWinAnimation::kStep, 1e-3);
            // The highest point of the first arc is that of speed vy under gravity.
            float top = floorY;
            for (const engine::Vec2& p : path) top = std::max(top, p.y);
            const float expected = floorY + vy * vy / (2 * OneCoinWinAnimation::kGravity);
            EXPECT_NEAR(top, expected, vy * OneCoinWinAnimation::kStep);
        }
    }
}

TEST_F(SlotScreenTest, ShowerCoinsBounceThenGatherAtTheCoinBalance) {
    WinCoinsAnimation* shower = screen()->getCoinShower();
    ASSERT_NE(shower, nullptr);
    EXPECT_EQ(shower->getStartPoint(), engine::Vec2(480, 160));
    EXPECT_EQ(shower->getRallyPoint(), screen()->getCoinIcon()->getPosition());
    shower->startAnimation(6);
    EXPECT_TRUE(shower->isRunning());
    EXPECT_EQ(played("win_coins.wav"), 1);
    shower->startAnimation(10);  // ignored while the first shower runs
    EXPECT_EQ(shower->getCoinsNum(), 6);
    EXPECT_EQ(played("win_coins.wav"), 1);
    const size_t steps = shower->coinAt(0)->getpath().size();
    advance(0.2);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(shower->coinAt(i)->getTargetSprite()->isVisible());
    EXPECT_FALSE(shower->coinAt(6)->getTargetSprite()->isVisible());
    // One path position a tick, then 0.8 s of waiting and 0.3 s of flight.
    advance(static_cast<double>(steps) / 60 + 1.2);
    EXPECT_FALSE(shower->isRunning());
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(shower->coinAt(i)->getTargetSprite()->isVisible());
        EXPECT_EQ(shower->coinAt(i)->getTargetSprite()->getPosition(), shower->getRallyPoint());
    }
    shower->startAnimation(3);
    EXPECT_TRUE(shower->isRunning());
}

struct CountCase {
    int win;
    int step;
    int ticks;
};

class BigWinCount : public SlotScreenTest, public ::testing::WithParamInterface<CountCase> {};

// Steps of 5 up to 500 (501 / 100 is still 5), a hundredth of the win above; the last
// tick shows the exact win, one coin bursting out per tick.
TEST_P(BigWinCount, CountsUpInItsStepsToTheExactWin) {
    const CountCase c = GetParam();
    AnimationBigWin* banner = screen()->getBigWin();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(AnimationBigWin::stepFor(c.win), c.step);
    banner->setWinCoins(c.win);
    banner->animationStart();
    EXPECT_TRUE(banner->getBigWinImg()->isVisible());
    EXPECT_EQ(banner->getCountLabel()->getString(), "0");
    int ticks = 0;
    while (banner->getCurrent() < c.win && ticks < 1000) {
        banner->tick();
        ++ticks;
        if (banner->getCurrent() < c.win) {
            EXPECT_EQ(banner->getCurrent(), ticks * c.step);
        }
    }
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(banner->getCountLabel()->getString(), std::to_string(c.win));
    EXPECT_EQ(banner->getFlyingCoins(), c.ticks);
    banner->tick();  // the count has stopped
    EXPECT_EQ(banner->getFlyingCoins(), c.ticks);
}

INSTANTIATE_TEST_SUITE_P(Wins, BigWinCount,
                         ::testing::Values(CountCase{400, 5, 80}, CountCase{501, 5, 101}, CountCase{50000, 500, 100},
                                           CountCase{12345, 123, 101}));

TEST_F(SlotScreenTest, BigWinEndsTheSpinCycleWhenItHasShrunk) {
    screen()->actionSpin();
    ASSERT_TRUE(runUntilIdle());
    AnimationBigWin* banner = screen()->getBigWin();
    banner->setWinCoins(600);
    banner->animationStart();
    advance(1.0 + 0.5);  // about 100 ticks of 0.01 s, then the last coin's flight
    EXPECT_EQ(banner->getCurrent(), 600);
    EXPECT_TRUE(banner->getBigWinImg()->isVisible());
    advance(0.8 + 0.5 + 0.1);
    EXPECT_FALSE(banner->isRunning());
    EXPECT_FALSE(banner->getBigWinImg()->isVisible());
    EXPECT_FLOAT_EQ(banner->getBigWinImg()->getScale(), 1.0f);
    EXPECT_FALSE(banner->getShineImg()->isVisible());
    EXPECT_EQ(slot()->getstate(), SlotIdle);  // SlotBigWinOver ended the cycle
    EXPECT_EQ(find("bigWinCoin"), nullptr);
}

TEST_F(SlotScreenTest, PaylinesAreDrawnInTheirColourThroughTheirSymbols) {
    engine::Array* points = engine::Array::create();
    for (int i = 0; i < 5; ++i) points->addObject(LineSprite::pointEntry({190.4f + 168 * i, 300.6f - 10 * i}));
    LineSprite* line = LineSprite::makewithPointArray(points, 1, slot());
    EXPECT_EQ(line->getLineColor(), (engine::Color4B{255, 64, 64, 255}));
    ASSERT_EQ(line->getDrawnPoints().size(), 5u);
    EXPECT_EQ(line->getDrawnPoints()[0], engine::Vec2(190, 301));  // "%0.0f" text
    EXPECT_EQ(line->getDrawnPoints()[4], engine::Vec2(862, 261));
    LineSprite* lost = LineSprite::makewithPointArray(engine::Array::create(), 2, slot());
    EXPECT_TRUE(lost->getDrawnPoints().empty());

    DelLineSprite* strike = DelLineSprite::makewithPointArray({100, 50}, 80);
    ASSERT_EQ(strike->getDrawnPoints().size(), 2u);
    EXPECT_EQ(strike->getDrawnPoints()[0], engine::Vec2(60, 50));
    EXPECT_EQ(strike->getDrawnPoints()[1], engine::Vec2(140, 50));
}

TEST_F(SlotScreenTest, WinningLinesBlinkThenHideAndLeaveWithTheirGrid) {
    bool paid = false;
    for (int spin = 0; spin < 60 && !paid; ++spin) {
        const double before = user()->getUserCoins();
        screen()->actionSpin();
        for (int frame = 0; frame < 60 * 8 && !paid; ++frame) {
            advance(1.0 / 60);
            paid = slot()->getstate() == SlotSpinEnd && user()->getUserCoins() > before - slot()->getTotalBet();
        }
        if (!paid) {
            ASSERT_TRUE(runUntilIdle());
        }
    }
    ASSERT_TRUE(paid);
    int lines = 0;
    for (const auto& child : screen()->getChildren())
        if (auto* line = dynamic_cast<LineSprite*>(child.get())) {
            ++lines;
            EXPECT_EQ(line->getDrawnPoints().size(), 5u);
        }
    EXPECT_GE(lines, 1);
    advance(2.1);
    for (const auto& child : screen()->getChildren())
        if (dynamic_cast<LineSprite*>(child.get())) {
            EXPECT_FALSE(child->isVisible());
        }
    ASSERT_TRUE(runUntilIdle());
    screen()->actionSpin();
    ASSERT_TRUE(runUntilIdle());
    int left = 0;
    for (const auto& child : screen()->getChildren())
        if (auto* line = dynamic_cast<LineSprite*>(child.get()); line && line->isVisible()) ++left;
    EXPECT_EQ(left, 0);
}

TEST_F(SlotScreenTest, FiveInARowBannerCrossesTheScreenInThreeSeconds) {
    engine::LayerColor* banner = screen()->FiveInARowAnimation();
    EXPECT_EQ(banner, screen()->FiveInARowAnimation()) << "built once";
    const float width = banner->getContentSize().width;
    screen()->showFiveInARow();
    EXPECT_EQ(played("five_in_a_row.wav"), 1);
    EXPECT_EQ(played("5_in_row_voice.wav"), 1);
    EXPECT_EQ(banner->getParent(), screen());
    EXPECT_LT(banner->getZOrder(), SlotLayer::kPopupDrawOrder) << "a dialog opened meanwhile stands over it";
    EXPECT_FLOAT_EQ(banner->getPositionX(), -width);
    engine::Node* word = nullptr;
    for (const auto& child : banner->getChildren())
        if (child->getZOrder() == 1) word = child.get();
    ASSERT_NE(word, nullptr);
    advance(1.2);
    EXPECT_NEAR(banner->getPositionX(), 0, 0.5);
    // The player sees "5 IN A ROW!": on screen, at full opacity, with its lights.
    EXPECT_TRUE(word->isVisibleOnScreen());
    EXPECT_EQ(word->getDisplayedOpacity(), 255);
    EXPECT_TRUE(engine::Rect(0, 0, 1136, 640)
                    .containsPoint(word->convertToWorldSpace(
                        engine::Vec2(word->getContentSize().width / 2, word->getContentSize().height / 2))));
    for (const auto& child : banner->getChildren()) {
        EXPECT_EQ(child->getDisplayedOpacity(), 255);
        EXPECT_EQ(child->getDisplayedColor(), engine::Color3B::white()) << "in its own colours, not darkened";
    }
    shot("five_in_a_row");
    advance(2.0);
    EXPECT_EQ(banner->getParent(), nullptr);
    screen()->showFiveInARow();  // the kept banner shows again
    EXPECT_EQ(banner->getParent(), screen());
}

}  // namespace
}  // namespace slotscreentest
