// A picture of the message dialog over the lobby's backdrop, written to
// <build>/screenshots/ui for a person to look at. The check only makes sure it was drawn.
#include <gtest/gtest.h>

#include <string>

#include "Classes/ui/TipsLayer.h"
#include "engine/scene/Sprite.h"
#include "tests/ui/UiFixture.h"

namespace {

class Screenshots : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::Sprite* backdrop = engine::Sprite::create("HomeSceneBg1136.jpg");
        ASSERT_NE(backdrop, nullptr);
        backdrop->setPosition(568, 320);
        scene->addChild(backdrop, -1);
    }
};

TEST_F(Screenshots, MessageDialog) {
    TipsLayer* dialog = TipsLayer::make(TipsCancel, TipsNone, TipsBuy);
    ASSERT_NE(dialog, nullptr);
    dialog->setTitle("Not enough gems");
    dialog->setTips("You need 5 gems to open this chest. Would you like to buy more?");
    dialog->showIn(scene, 6);
    advance(0.6);
    screenshot("tips_layer");
}

}  // namespace
