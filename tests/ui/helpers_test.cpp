// Label, bubble, button and layout helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "Classes/ui/BubbleLabel.h"
#include "Classes/ui/DSUtility.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/MyMenu.h"
#include "Classes/ui/RemoveClean.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/UiFixture.h"

namespace {

using uitest::UiTest;

// Adds nothing to the base; it gives these tests a suite name of their own. Each test gets a new
// fixture object, and so a new scene.
class Helpers : public UiTest {};

TEST_F(Helpers, ShadowSitsAtItsOffsetFromTheText) {
    struct Case {
        engine::Vec2 offset;
    };
    // One diagonal and one straight-down offset, so that a mix-up of x and y or a lost sign shows.
    for (const Case& c : {Case{{4, -4}}, Case{{0, -2}}}) {
        ShadowLabelTTF* label =
            ShadowLabelTTF::create("Lucky", "AardvarkBold", 40, {255, 0, 0}, c.offset, engine::Color3B::white());
        scene->addChild(label);
        label->setPosition(300, 300);
        engine::Label* textLabel = label->getTextLabel();
        // The text's bottom left and the shadow's bottom left, in world space.
        engine::Vec2 textCorner = textLabel->convertToWorldSpace({0, 0});
        // Corners are compared in world space because the two labels have different parents. With
        // offset {4, -4} the text lies 4 to the left of and 4 above the shadow, so shadow minus
        // text gives the offset back.
        engine::Vec2 shadowCorner = label->convertToWorldSpace({0, 0});
        EXPECT_FLOAT_EQ(shadowCorner.x - textCorner.x, c.offset.x);
        EXPECT_FLOAT_EQ(shadowCorner.y - textCorner.y, c.offset.y);
        EXPECT_EQ(label->getDrawnShadowColor(), engine::Color3B::white()) << "the label itself is the shadow";
        EXPECT_EQ(textLabel->getDisplayedColor(), (engine::Color3B{255, 0, 0}));
        EXPECT_EQ(textLabel->getFontName(), "AardvarkBold");
        EXPECT_EQ(textLabel->getFontSize(), 40);
    }
}

TEST_F(Helpers, ShadowLabelSetsBothTextsAndKeepsItsLookWhenItsValuesChange) {
    ShadowLabelTTF* label = ShadowLabelTTF::create("a", "AardvarkBold", 30, {400, 100}, engine::TextHAlignment::Center,
                                                   engine::TextVAlignment::Center, engine::Color3B::white(), {4, -4},
                                                   engine::Color3B::black());
    // One call has to reach both strings, since the shadow and the text are separate labels; if
    // one were missed, the two would show different words. The 400 wide text box must survive the
    // change.
    label->setString("Not enough coins");
    EXPECT_EQ(label->getString(), "Not enough coins");
    EXPECT_EQ(label->getTextLabel()->getString(), "Not enough coins");
    EXPECT_EQ(label->getTextLabel()->getDimensions().width, 400);

    // These setters change only the stored values. The offset's x reads 10 afterwards, yet the
    // text stays at -4, the place given by the offset of 4 at creation; a label that laid itself
    // out again would move it to -10.
    label->setshadowV({10, 10});
    label->setshadowColor({9, 9, 9});
    EXPECT_EQ(label->getshadowV().x, 10);
    EXPECT_EQ(label->getshadowColor(), (engine::Color3B{9, 9, 9}));
    EXPECT_EQ(label->getTextLabel()->getPosition().x, -4) << "the text keeps its place";
    EXPECT_EQ(label->getDrawnShadowColor(), engine::Color3B::black()) << "the shadow keeps its colour";
    EXPECT_EQ(label->getTextLabel()->getDisplayedColor(), engine::Color3B::white()) << "not painted in the shadow's";
}

// The times add up as 0.1 s of fading in, the 3 s passed as the last argument, and 0.5 s of fading
// out, 3.6 s in all. The steps below stop inside each phase and at its end.
TEST_F(Helpers, BubbleIsFullyVisibleFromATenthToThreePointOneSecondsAndGoneAtThreePointSix) {
    BubbleLabel* bubble =
        BubbleLabel::popTipsShadow("Not enough coins. Please buy more", "AardvarkBold", 40, {255, 0, 0}, {0, -2},
                                   engine::Color3B::white(), scene, {568, 600}, 3);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getZOrder(), 10);
    EXPECT_EQ(bubble->getPosition().y, 600);
    engine::Node* label = bubble->getChildren().front().get();
    // The bubble leaves the scene at the end of its life. This reference keeps it, and with it the
    // child that label points to, alive for the checks after the removal.
    engine::RefPtr<engine::Node> keep(bubble);

    // Three frames, half of the fade-in.
    advance(0.05);
    EXPECT_LT(label->getDisplayedOpacity(), 255) << "still fading in";
    advance(0.05);
    EXPECT_EQ(label->getDisplayedOpacity(), 255);
    advance(3.0);
    EXPECT_EQ(label->getDisplayedOpacity(), 255) << "at 3.1 s";
    EXPECT_EQ(bubble->getParent(), scene);
    // Now at 3.35 s, halfway through the fade-out; the next quarter second reaches 3.6 s.
    advance(0.25);
    EXPECT_LT(label->getDisplayedOpacity(), 255) << "fading out";
    advance(0.25);
    EXPECT_EQ(bubble->getParent(), nullptr) << "removed at 3.6 s";
    EXPECT_EQ(label->getNumberOfRunningActions(), 0u);
}

// The picture's width shows where it came from: 12 is the sprite frame registered here, 220 the
// file. The frame goes into a shared cache that the fixture's TearDown empties, so it does not
// reach other tests.
TEST_F(Helpers, ButtonsPreferTheSpriteFrameOverAFileOfTheSameName) {
    // "OK.png" is also a 220 x 86 file among the resources.
    const std::vector<uint8_t> pixels(12 * 10 * 4, 255);
    engine::RefPtr<engine::Texture> texture = engine::TextureCache::shared().createTexture(12, 10, pixels.data());
    engine::SpriteFrameCache::shared().addSpriteFrame(engine::SpriteFrame::createWithTexture(texture.get()), "OK.png");
    engine::Menu* framed = UtilityTools::createButton("OK.png", [](engine::MenuItem*) {});
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getChildren().front()->getContentSize().width, 12);

    // No frame of this name is registered, so the lookup falls back to the file.
    engine::Menu* filed = UtilityTools::createButton("Cancel.png", [](engine::MenuItem*) {});
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->getChildren().front()->getContentSize().width, 220);
    // With neither a frame nor a file the result is null rather than an empty menu, so callers
    // have to check it.
    EXPECT_EQ(UtilityTools::createButton("NoSuchPicture.png", [](engine::MenuItem*) {}), nullptr);
}

TEST_F(Helpers, ButtonKindsTakeTheirPrioritiesAndTheStandardTint) {
    struct Case {
        engine::Menu* menu;
        int priority;
    };
    // The same picture goes through all three makers, so the priority is the one value expected to
    // differ; swallowing touches and the tint are checked alike for each.
    const Case cases[] = {
        {UtilityTools::createButton("OK.png", [](engine::MenuItem*) {}), -128},
        {UtilityTools::createMyButton("OK.png", [](engine::MenuItem*) {}), 1},
        {UtilityTools::createDialogButton("OK.png", [](engine::MenuItem*) {}), -257},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.menu, nullptr);
        EXPECT_EQ(c.menu->getTouchPriority(), c.priority);
        EXPECT_TRUE(c.menu->isSwallowsTouches());
        // The cast also checks the kind of item: another type gives null and ends the test before
        // the pictures are read.
        auto* item = dynamic_cast<engine::MenuItemImage*>(c.menu->getChildren().front().get());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getNormalImage()->getColor(), engine::Color3B::white());
        // A single picture serves all three states, and the grey tint of 149 out of 255 per
        // channel, about 58 %, is what sets pressed and disabled apart from normal.
        EXPECT_EQ(item->getPressedImage()->getColor(), (engine::Color3B{149, 149, 149}));
        EXPECT_EQ(item->getDisabledImage()->getColor(), (engine::Color3B{149, 149, 149}));
    }
    // Two-state: the second picture when pressed, untinted.
    DialogMenu* twoState =
        UtilityTools::createDialogButton("BuyCoinButton.png", "BuyGemButton.png", [](engine::MenuItem*) {});
    ASSERT_NE(twoState, nullptr);
    auto* item = static_cast<engine::MenuItemImage*>(twoState->getChildren().front().get());
    EXPECT_EQ(item->getPressedImage()->getContentSize().width, 240);
    // White means no tint: with a picture of its own, the pressed state needs no darkening.
    EXPECT_EQ(item->getPressedImage()->getColor(), engine::Color3B::white());
}

// The first two calls pass equal first and second values, so they only rule out the third. The
// position and size calls use three different values and show that the second is taken: x is 3 out
// of 1, 3, 5 and height is 4 out of 2, 4, 6.
TEST_F(Helpers, TheWideLayoutValueIsChosen) {
    EXPECT_EQ(UtilityTools::selectRightIntValue(25, 25, 50), 25);
    EXPECT_FLOAT_EQ(UtilityTools::selectRightFloatValue(0.257f, 0.257f, 0.514f), 0.257f);
    EXPECT_FLOAT_EQ(UtilityTools::selectRightPosition({1, 2}, {3, 4}, {5, 6}).x, 3);
    EXPECT_FLOAT_EQ(UtilityTools::selectRightSize({1, 2}, {3, 4}, {5, 6}).height, 4);
    EXPECT_EQ(UtilityTools::getIOSDeviceType(), 1);
}

TEST_F(Helpers, ScreenRatioIsWideAboveOnePointEight) {
    struct Case {
        engine::Size frame;
        bool wide;
    };
    engine::Director& director = engine::Director::shared();
    // Width over height gives 1.78, 2.0, 1.8 and 2.17. The third case sits on the limit and must
    // not count as wide, so the comparison has to be strict.
    for (const Case& c :
         {Case{{1920, 1080}, false}, Case{{2000, 1000}, true}, Case{{1800, 1000}, false}, Case{{2436, 1125}, true}}) {
        director.setFrameSize(c.frame);
        EXPECT_EQ(UtilityTools::getScreenRatio(), c.wide) << c.frame.width << " x " << c.frame.height;
    }
}

// The removal runs as the last step of a sequence on the very node it removes, so the node leaves
// its parent while its own action is being carried out.
TEST_F(Helpers, RemoveCleanTakesTheNodeAwayAndStopsItsActions) {
    engine::Node* symbol = engine::Node::create();
    engine::Node* spinner = engine::Node::create();
    scene->addChild(symbol);
    symbol->addChild(spinner);
    // Lasts 10 s, far beyond the half second the test runs, so a count of zero later can only come
    // from the clean-up reaching the children.
    spinner->runAction(engine::RotateBy::create(10, 360));
    symbol->runAction(engine::Sequence::create({engine::DelayTime::create(0.5f), RemoveClean::create()}));
    // Removal drops the scene's reference; without this one the node and its child could be gone
    // before the checks.
    engine::RefPtr<engine::Node> keep(symbol);
    advance(0.5);
    EXPECT_EQ(symbol->getParent(), nullptr);
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 0u) << "removed with clean-up";

    engine::RefPtr<RemoveClean> action(RemoveClean::create());
    // A clone must keep the derived type, or a copied sequence would lose the removal. The reverse
    // is a Hide action; it does not put the node back.
    EXPECT_NE(dynamic_cast<RemoveClean*>(action->clone()), nullptr);
    EXPECT_NE(dynamic_cast<engine::Hide*>(action->reverse()), nullptr);
}

TEST_F(Helpers, FilesDirectoriesAndTheDeviceId) {
    const std::string file = writable.file("present.bin");
    // Opening for writing and closing at once leaves an empty file, so the check below also shows
    // that a file of zero length counts as existing.
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_TRUE(DSUtility::isFileExist(file));
    EXPECT_FALSE(DSUtility::isFileExist(writable.file("absent.bin")));
    EXPECT_TRUE(DSUtility::isDirectoryExist(writable.path().string()));
    // A path that exists but is a plain file must not pass for a directory.
    EXPECT_FALSE(DSUtility::isDirectoryExist(file));

    testsupport::ScriptedHost host;
    host.answer("deviceid", "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(DSUtility::uniqDeviceID()->getString(), "0123456789abcdef0123456789abcdef");
    // The identifier set above is still scripted, but the call now throws. The caller must get an
    // empty string, neither the exception nor the identifier from the earlier call.
    host.fail("easyJavaStringCall", testsupport::ScriptedHost::Failure::Throw);
    EXPECT_EQ(DSUtility::uniqDeviceID()->getString(), "") << "a failing host answers nothing";
}

}  // namespace
