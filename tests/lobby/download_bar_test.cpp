// Where a downloading card shows its progress: on the card, off the card picture whose
// lower part carries the machine's painted title, and clear of the pearls that always
// stand.
#include <gtest/gtest.h>

#include <string>

#include "Classes/lobby/HomeLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

using DownloadBarTest = LobbyTest;

TEST_F(DownloadBarTest, TheBarStaysOnTheCardAndOffItsPictureAndPearls) {
    startGame();
    useMachines(2, {2});
    home()->setSlotDownloadProgress(2, 50);
    engine::Node* bar = node("cardDownloadBar2");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisibleOnScreen());
    const engine::Rect box = bar->getWorldBoundingBox();
    const engine::Rect card = node("slotCard2")->getWorldBoundingBox();
    EXPECT_GE(box.minX(), card.minX());
    EXPECT_LE(box.maxX(), card.maxX());
    EXPECT_GE(box.minY(), card.minY());
    EXPECT_GT(box.size.width, 0);
    EXPECT_GE(box.size.height, 24) << "a bar a player can see, not a thin line";
    auto* percent = dynamic_cast<engine::Label*>(node("cardDownloadPercent2"));
    ASSERT_NE(percent, nullptr);
    EXPECT_TRUE(percent->isVisibleOnScreen());
    EXPECT_EQ(percent->getString(), "50%");
    const engine::Rect reading = percent->getWorldBoundingBox();
    EXPECT_TRUE(box.containsPoint({reading.midX(), reading.midY()})) << "the reading stands on the bar";
    EXPECT_FALSE(box.intersectsRect(node("cardButton2")->getWorldBoundingBox())) << "the bar covers the card picture";
    for (int i = 1; i <= 5; ++i) {
        const std::string pearl = "cardPearl2_" + std::to_string(i);
        EXPECT_FALSE(box.intersectsRect(node(pearl)->getWorldBoundingBox())) << pearl;
    }
}

}  // namespace
}  // namespace lobbytest
