// Button groups over blocking layers and scroll views: priorities, swallowing and the
// drag rule of the machine cards.
#include <gtest/gtest.h>

#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/DialogTableView.h"
#include "Classes/ui/MyMenu.h"
#include "Classes/ui/NoTouchLayer.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/scene/Director.h"
#include "engine/scene/ScrollView.h"
#include "tests/ui/UiFixture.h"

namespace {

using uitest::UiTest;

// Gives the tests the shared touch dispatcher, so they can send the began, moved, ended and
// cancelled phases of a touch one at a time.
class Menus : public UiTest {
protected:
    engine::TouchDispatcher& touches() { return engine::Director::shared().getTouchDispatcher(); }
};

// One card serves all four cases in turn. The last one, 24 points after the refused 26, shows that
// a refused press leaves the card usable.
TEST_F(Menus, ACardButtonIgnoresAPressThatEndsMoreThanTwentyFivePointsAway) {
    struct Case {
        float distance;
        bool presses;
    };
    int pressed = 0;
    MyMenu* card = UtilityTools::createMyButton("PlayButton.png", [&](engine::MenuItem*) { ++pressed; });
    ASSERT_NE(card, nullptr);
    card->setPosition(500, 300);
    scene->addChild(card);
    advance(1.0 / 60);
    // The direction (0.6, 0.8) has length 1, so the multiplier is the distance itself. A
    // multiplier of 26 moves the touch by (15.6, 20.8): neither axis passes 25 but the straight
    // line does, so no press may be counted. Exactly 25 still counts.
    const engine::Vec2 start{500, 300};
    // Along a slant, so the straight-line distance counts, not one axis.
    for (const Case& c : {Case{0, true}, Case{25, true}, Case{26, false}, Case{24, true}}) {
        pressed = 0;
        const engine::Vec2 end = start + engine::Vec2{0.6f, 0.8f} * c.distance;
        touches().touchBegan(1, start);
        touches().touchMoved(1, end);
        touches().touchEnded(1, end);
        EXPECT_EQ(pressed, c.presses ? 1 : 0) << "ended " << c.distance << " points away";
        // Whether or not the press counted, the menu must let go of its item when the touch ends.
        EXPECT_EQ(card->getSelectedItem(), nullptr);
    }
}

TEST_F(Menus, ACardButtonRecoversFromATouchTheSystemCancelled) {
    int pressed = 0;
    MyMenu* card = UtilityTools::createMyButton("PlayButton.png", [&](engine::MenuItem*) { ++pressed; });
    card->setPosition(500, 300);
    scene->addChild(card);
    advance(1.0 / 60);
    touches().touchBegan(1, {500, 300});
    // The cast is unchecked and relies on the button's menu item being the first child of the
    // menu.
    auto* item = card->getChildren().front().get();
    ASSERT_TRUE(static_cast<engine::MenuItem*>(item)->isSelected());
    // Cancelling must undo the highlight without running the callback, unlike a touch that ends on
    // the card.
    touches().cancelAllTouches();
    EXPECT_FALSE(static_cast<engine::MenuItem*>(item)->isSelected()) << "un-highlighted";
    EXPECT_EQ(pressed, 0);
    tap({500, 300});
    EXPECT_EQ(pressed, 1) << "the next touch starts clean";
}

TEST_F(Menus, ADragOverACardBothScrollsTheViewAndReachesTheCard) {
    int pressed = 0;
    engine::ScrollView* view = engine::ScrollView::create({1136, 640});
    view->setDirection(engine::ScrollDirection::Horizontal);
    // The container is 1864 points wider than the view, which leaves room to scroll sideways.
    view->getContainer()->setContentSize({3000, 640});
    scene->addChild(view);
    MyMenu* card = UtilityTools::createMyButton("PlayButton.png", [&](engine::MenuItem*) { ++pressed; });
    card->setPosition(500, 300);
    view->getContainer()->addChild(card);
    advance(1.0 / 60);

    // The finger travels 200 points, far past the card's limit of 25, so the one touch moves the
    // view and is dropped as a press.
    drag({500, 300}, {300, 300});
    EXPECT_LT(view->getContentOffset().x, 0) << "the view scrolled";
    EXPECT_EQ(pressed, 0) << "a drag is no press";

    // The card moves with the container, so the offset has to go back to zero before a tap at
    // (500, 300) can hit it again.
    view->setContentOffset({0, 0});
    tap({500, 300});
    EXPECT_EQ(pressed, 1) << "a tap through the view presses the card";
}

TEST_F(Menus, ABlockingLayerStopsOrdinaryButtonsButNotDialogButtons) {
    int ordinary = 0, dialog = 0;
    engine::Menu* below = UtilityTools::createButton("OK.png", [&](engine::MenuItem*) { ++ordinary; });
    below->setPosition(300, 300);
    scene->addChild(below);
    NoTouchLayer* blocker = NoTouchLayer::create({0, 0, 0, 180});
    // Lower priorities get a touch first. Dialog controls must stay below -256 to be asked before
    // this layer; a control with a higher number gets nothing while the layer is up.
    ASSERT_EQ(blocker->getTouchPriority(), -256);
    scene->addChild(blocker, 5);
    DialogMenu* above = UtilityTools::createDialogButton("OK.png", [&](engine::MenuItem*) { ++dialog; });
    above->setPosition(800, 300);
    // Added to the scene before the blocker's own children would be: the priority alone lets it through.
    scene->addChild(above, 4);
    advance(1.0 / 60);

    // Each tap lands on one button only, so the two counters show separately what the blocker
    // stops and what passes it.
    tap({300, 300});
    tap({800, 300});
    EXPECT_EQ(ordinary, 0);
    EXPECT_EQ(dialog, 1);
    // No size was given to create, so the layer must take the width of the screen by itself.
    EXPECT_EQ(blocker->getContentSize().width, 1136);
    EXPECT_EQ(blocker->getFillColor().a, 180);
}

// A leaderboard-like pop-up: a table of rows inside a blocking layer with a close button.
class Rows : public engine::TableViewDataSource {
public:
    engine::Size cellSizeForTable(engine::TableView*) override { return {600, 80}; }
    // A cell that has scrolled out of use is taken back first, and a new one is made only when
    // dequeueCell has none to give.
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, long) override {
        engine::TableViewCell* cell = table->dequeueCell();
        return cell ? cell : engine::TableViewCell::create();
    }
    long numberOfCellsInTableView(engine::TableView*) override { return 50; }
};

TEST_F(Menus, ATableScrollsInsideAPopUpWhileItsButtonsStillWork) {
    Rows rows;
    int closed = 0;
    NoTouchLayer* popUp = NoTouchLayer::create({0, 0, 0, 180});
    scene->addChild(popUp, 5);
    DialogTableView* table = DialogTableView::create(&rows, {600, 400});
    // One below the blocker's -256, so the table sees a touch before the layer around it can
    // swallow it.
    ASSERT_EQ(table->getTouchPriority(), -257);
    // If the table swallowed its touches, a tap on a button lying over it could end at the table.
    EXPECT_FALSE(table->isSwallowsTouches());
    // Fifty rows of 80 points make 4000, ten times the visible height, and no frame has to pass
    // before the size is right.
    EXPECT_EQ(table->getContainer()->getContentSize().height, 50 * 80) << "laid out at once";
    table->setPosition(268, 100);
    popUp->addChild(table);
    DialogMenu* close = UtilityTools::createDialogButton("Close.png", [&](engine::MenuItem*) { ++closed; });
    close->setPosition(700, 300);  // over the table
    popUp->addChild(close);
    advance(1.0 / 60);

    const engine::Vec2 before = table->getContentOffset();
    // The table covers x 268 to 868 and y 100 to 500, so the whole drag stays inside it and clear
    // of the close button's centre.
    drag({400, 200}, {400, 350});
    EXPECT_NE(table->getContentOffset(), before) << "the table scrolls above the blocker";
    tap({700, 300});
    EXPECT_EQ(closed, 1) << "the button over the table still gets its tap";
}

}  // namespace
