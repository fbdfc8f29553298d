// The message dialog: its buttons, callbacks, layout, slides and touch blocking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/ui/ButtonCallback.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/TipsLayer.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/scene/Director.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/ScrollView.h"
#include "tests/ui/UiFixture.h"

namespace {

using uitest::UiTest;

// Something a dialog button can call back: counts its presses.
class Presses : public engine::Ref {
public:
    // The unused parameter gives the method the signature that ButtonCallback::create is handed in
    // these tests.
    void press(engine::Ref*) { ++count; }
    int count = 0;
};

// Dialogs held through keep() have a reference of their own, so they survive being removed from
// the scene and can be checked or shown again.
class TipsLayerTest : public UiTest {
protected:
    // A dialog kept the way screens keep theirs.
    engine::RefPtr<TipsLayer> keep(TipsLayer* dialog) { return engine::RefPtr<TipsLayer>(dialog); }
};

// All three places get the same kind, so each row of the table checks the left, centre and right
// button at once.
TEST_F(TipsLayerTest, EachKindShowsItsPictureAndSixOrMoreShowNone) {
    struct Case {
        int kind;
        const char* image;  // nullptr: no button
    };
    // The cast from int lets values past the last picture through. 6, 7 and even 100 must give no
    // button rather than fail.
    const Case cases[] = {{0, "OK.png"},  {1, "NO.png"}, {2, "Cancel.png"}, {3, "Quit.png"}, {4, "Open.png"},
                          {5, "Buy.png"}, {6, nullptr},  {7, nullptr},      {100, nullptr}};
    for (const Case& c : cases) {
        const auto kind = static_cast<TipsType>(c.kind);
        TipsLayer* dialog = TipsLayer::make(kind, kind, kind);
        ASSERT_NE(dialog, nullptr);
        for (DialogMenu* button : {dialog->getLeftButton(), dialog->getCentreButton(), dialog->getRightButton()}) {
            if (!c.image) {
                EXPECT_EQ(button, nullptr) << "kind " << c.kind;
                // A missing button is the expected result here, and going on would dereference
                // null.
                continue;
            }
            ASSERT_NE(button, nullptr) << "kind " << c.kind;
            auto* item = static_cast<engine::MenuItemImage*>(button->getChildren().front().get());
            // The expected sprite is a new object, so only the texture behind it can be compared
            // with the button's.
            engine::Sprite* expected = engine::Sprite::createFromFrameOrFile(c.image);
            EXPECT_EQ(item->getNormalImage()->getTexture(), expected->getTexture()) << c.image;
        }
        EXPECT_EQ(TipsLayer::buttonImage(kind), c.image ? c.image : "");
    }
}

// Positions are fractions of the background's size, measured from its own corner. With a width of
// 714 the left button stands at x 142.8, the centre at 357 and the right at 571.2, and the message
// is 428.4 wide.
TEST_F(TipsLayerTest, LayoutFollowsTheBackground) {
    TipsLayer* dialog = TipsLayer::make(TipsCancel, TipsOK, TipsBuy);
    ASSERT_NE(dialog, nullptr);
    engine::Node* background = dialog->getBackground();
    const engine::Size size = background->getContentSize();
    EXPECT_EQ(size.width, 714);
    // The middle of the 1136 by 640 screen.
    EXPECT_EQ(background->getPosition(), (engine::Vec2{568, 320}));
    // The floats are compared exactly, so the layout has to arrive at the very same products. A
    // different rounding in the dialog would fail here.
    EXPECT_EQ(dialog->getLeftButton()->getPosition(), (engine::Vec2{0.2f * size.width, 0.15f * size.height}));
    EXPECT_EQ(dialog->getCentreButton()->getPosition(), (engine::Vec2{0.5f * size.width, 0.15f * size.height}));
    EXPECT_EQ(dialog->getRightButton()->getPosition(), (engine::Vec2{0.8f * size.width, 0.15f * size.height}));
    EXPECT_EQ(dialog->getTipsLabel()->getPosition(), (engine::Vec2{0.5f * size.width, 0.5f * size.height}));
    EXPECT_EQ(dialog->getTipsLabel()->getDimensions().width, 0.6f * size.width);
    EXPECT_EQ(dialog->getTipsLabel()->getDimensions().height, 0.5f * size.height);
    EXPECT_EQ(dialog->getTipsLabel()->getFontSize(), 30);
    EXPECT_EQ(dialog->getTitleLabel()->getPosition(), (engine::Vec2{0.5f * size.width, 0.84f * size.height}));
    EXPECT_EQ(dialog->getTitleLabel()->getFontSize(), 60);
    EXPECT_EQ(dialog->getTitleLabel()->getTextLabel()->getDisplayedColor(), (engine::Color3B{252, 246, 0}));
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "") << "empty until set";

    dialog->setTitle("Level Up!");
    dialog->setTips("You reached level 5.");
    EXPECT_EQ(dialog->getTitleLabel()->getTextLabel()->getString(), "Level Up!");
    EXPECT_EQ(dialog->getTipsLabel()->getTextLabel()->getString(), "You reached level 5.");
}

TEST_F(TipsLayerTest, AButtonRunsItsCallbackAfterTheSoundAndOneWithoutOnlySounds) {
    auto dialog = keep(TipsLayer::make(TipsCancel, TipsNone, TipsOK));
    engine::RefPtr<Presses> presses(new Presses());
    // A new object starts with one reference and the RefPtr adds its own. Releasing the first
    // leaves the RefPtr as the only owner in the test.
    presses->release();
    dialog->setRBtCallback(ButtonCallback::create(presses.get(), &Presses::press));
    scene->addChild(dialog.get(), 6);

    tap(centreOf("tipsRight"));
    EXPECT_EQ(presses->count, 1);
    // The sound count runs on through the test, so the second button's tap brings it to 2.
    EXPECT_EQ(played("button.wav"), 1);

    tap(centreOf("tipsLeft"));
    EXPECT_EQ(played("button.wav"), 2);
    EXPECT_EQ(dialog->getParent(), scene) << "a button without a callback leaves the dialog shown";
}

// Counts references, because a setter that retained the callback again without letting go of the
// old one would leak it.
TEST_F(TipsLayerTest, SettingTheSameCallbackTwiceKeepsOneReference) {
    auto dialog = keep(TipsLayer::make(TipsCancel, TipsNone, TipsOK));
    engine::RefPtr<ButtonCallback> callback(ButtonCallback::createUnretained([] {}));
    // Without this frame the pool would drop its reference at some later point and the counts
    // compared below would shift by one.
    engine::Director::shared().advance(1.0 / 60);  // the factory's pool reference is gone
    const uint32_t before = callback->getReferenceCount();
    dialog->setLBtCallback(callback.get());
    dialog->setLBtCallback(callback.get());
    // Still one more than before, although the setter ran twice: the dialog holds one reference
    // for the left button.
    EXPECT_EQ(callback->getReferenceCount(), before + 1);
    dialog->setCBtCallback(callback.get());
    dialog->setRBtCallback(callback.get());
    // By now the left, centre and right places each hold the callback, so clearing must give back
    // three references to return to the first count.
    dialog->setAllCallbackNULL();
    EXPECT_EQ(callback->getReferenceCount(), before);
    EXPECT_EQ(dialog->getLBtCallback(), nullptr);
    EXPECT_EQ(dialog->getRBtCallback(), nullptr);
}

// A screen that owns its dialog, while the dialog's callback owns the screen, forms a ring that
// never frees itself. Clearing the callbacks is what breaks it.
TEST_F(TipsLayerTest, CallbacksKeepTheirTargetUntilTheyAreCleared) {
    auto dialog = keep(TipsLayer::make(TipsCancel, TipsNone, TipsOK));
    auto* screen = new Presses();
    engine::RefPtr<Presses> watch(screen);
    screen->release();
    dialog->setRBtCallback(ButtonCallback::create(screen, &Presses::press));
    // Lets the pool drop its hold on the new callback, so that the dialog is its only owner and
    // clearing it really destroys it.
    advance(1.0 / 60);
    // One reference is the test's watch and the other the callback's.
    EXPECT_EQ(screen->getReferenceCount(), 2u) << "the callback holds the screen";
    dialog->setAllCallbackNULL();
    EXPECT_EQ(screen->getReferenceCount(), 1u) << "cleared, nothing keeps the screen alive";
}

TEST_F(TipsLayerTest, ShowInSlidesInFromAboveAndTheDefaultCentreSlidesOutAndRemoves) {
    TipsLayer* dialog = TipsLayer::make(TipsNone, TipsOK, TipsNone);
    dialog->setTitle("Welcome");
    dialog->setDefaultCBt(true);
    // The scene drops its reference when the dialog leaves, so this one keeps the object alive for
    // the checks at the end.
    engine::RefPtr<TipsLayer> watch(dialog);
    dialog->showIn(scene, 6);
    EXPECT_EQ(dialog->getZOrder(), 6);
    // The slide starts one screen height above the resting place: 320 + 640 = 960.
    EXPECT_EQ(dialog->getBackground()->getPosition(), (engine::Vec2{568, 960}));
    advance(0.25);
    EXPECT_LT(dialog->getBackground()->getPosition().y, 960);
    // Together with the first quarter second this completes the half-second slide. The position is
    // animated, hence the small tolerance.
    advance(0.25);
    EXPECT_NEAR(dialog->getBackground()->getPosition().y, 320, 0.01);

    tap(centreOf("tipsCentre"));
    // The tap only starts the slide out. The dialog leaves its parent when the slide has finished,
    // so it must still be attached here.
    EXPECT_EQ(dialog->getParent(), scene) << "still sliding out";
    advance(0.5);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_NEAR(dialog->getBackground()->getPosition().y, 960, 0.01);
    // Only the watch is left. A default callback that retained its own dialog would keep the count
    // at 2 and the dialog would never be freed.
    EXPECT_EQ(dialog->getReferenceCount(), 1u) << "its own callback does not keep it alive";
}

TEST_F(TipsLayerTest, DefaultLeftShutsOffAtOnceAndTheDialogCanBeShownAgain) {
    auto dialog = keep(TipsLayer::make(TipsCancel, TipsNone, TipsOK));
    // False closes the dialog without a slide, so its parent is already gone right after the tap,
    // with no time advanced. True, as used for the centre button above, slides it out first.
    dialog->setDefaultLBt(false);
    scene->addChild(dialog.get(), 6);
    tap(centreOf("tipsLeft"));
    EXPECT_EQ(dialog->getParent(), nullptr);
    // Closing must leave the default callback in place, since nothing sets it again before the
    // second tap.
    scene->addChild(dialog.get(), 6);
    advance(1.0 / 60);
    tap(centreOf("tipsLeft"));
    EXPECT_EQ(dialog->getParent(), nullptr) << "shown again, it works again";
}

TEST_F(TipsLayerTest, TouchesOutsideItsButtonsReachNothingBelow) {
    int below = 0;
    engine::Menu* button = UtilityTools::createButton("Buy.png", [&](engine::MenuItem*) { ++below; });
    button->setPosition(100, 100);  // outside the dialog's panel
    scene->addChild(button);
    // The view covers the whole screen and is added after the button, yet the tap must still reach
    // the button. This gives a working baseline to compare with once the dialog is up.
    engine::ScrollView* view = engine::ScrollView::create({1136, 640});
    view->getContainer()->setContentSize({1136, 2000});
    scene->addChild(view);
    tap({100, 100});
    ASSERT_EQ(below, 1) << "the button works before the dialog";
    drag({50, 500}, {50, 300});
    ASSERT_NE(view->getContentOffset(), (engine::Vec2{0, 0})) << "and the view scrolls";
    // The offset can run from -1360 to 0, so -400 leaves room both ways and a drag that leaked
    // through would show in either direction.
    view->setContentOffset({0, -400});

    // With no buttons at all, whatever stops the touches has to be the dialog itself.
    auto dialog = keep(TipsLayer::make(TipsNone, TipsNone, TipsNone));
    dialog->setTitle("Downloading");
    scene->addChild(dialog.get(), 6);
    advance(1.0 / 60);
    const engine::Vec2 before = view->getContentOffset();
    tap({100, 100});
    drag({50, 500}, {50, 300});
    EXPECT_EQ(below, 1) << "the button below is not pressed";
    EXPECT_EQ(view->getContentOffset(), before) << "the scroll view below does not scroll";
    EXPECT_EQ(dialog->getParent(), scene) << "a dialog without buttons stays until its owner removes it";

    // Once the dialog is gone the same tap works again, so the blocking ends with it.
    dialog->shutOff();
    tap({100, 100});
    EXPECT_EQ(below, 2);
}

// A question reads at a glance: the button that goes on (Quit, Buy, OK) is green and the
// one that backs out (Cancel, No) red, the way every dialog of the game has them.
TEST_F(TipsLayerTest, TheAffirmativeIsGreenAndTheWayBackRed) {
    struct Case {
        TipsType back, yes;
    };
    for (const Case c : {Case{TipsCancel, TipsQuit}, Case{TipsCancel, TipsBuy}, Case{TipsNO, TipsOK}}) {
        auto dialog = keep(TipsLayer::make(c.back, TipsNone, c.yes));
        ASSERT_NE(dialog, nullptr);
        scene->addChild(dialog.get());
        advance(1.0 / 60);
        engine::Director& director = engine::Director::shared();
        // The renderer is lent to the director for a single frame and taken back at once, so later
        // frames do not draw through the fixture's canvas.
        director.setRenderer(&canvas->renderer());
        director.drawScene();
        director.setRenderer(nullptr);
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(canvas->renderer().readPixels(width, height, rgba));
        // The red less the green of the button's face, summed along its middle row, a
        // little above its centre (the word's letters stand across the centre).
        auto redOverGreen = [&](DialogMenu* button) {
            const engine::Rect box = button->getChildren().front()->getWorldBoundingBox();
            // Pixel rows count from the top while scene points count from the bottom, so y is
            // turned over: in a picture 640 high, point 100 is row 539.
            const int y = height - 1 - static_cast<int>(box.midY() + box.size.height * 0.3f);
            long sum = 0;
            // Leaves out 12 pixels at either end, to keep the button's edges out of the sum.
            for (int x = static_cast<int>(box.minX() + 12); x < static_cast<int>(box.maxX() - 12); ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                // Each pixel takes four bytes, red first and then green. A pixel with red 200 and
                // green 40 adds 160, and one with the two swapped takes 160 away.
                sum += static_cast<long>(p[0]) - p[1];
            }
            return sum;
        };
        // Only the sign matters, so shading or a few stray pixels do not upset the check.
        EXPECT_GT(redOverGreen(dialog->getLeftButton()), 0) << "the way back is red";
        EXPECT_LT(redOverGreen(dialog->getRightButton()), 0) << "the affirmative is green";
        // Takes this dialog off the scene, or it would still be there when the next pair is drawn.
        dialog->shutOff();
    }
}

}  // namespace
