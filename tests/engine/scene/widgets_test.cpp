// Scroll views, table views and the edit box, driven through real touches and frames.
#include <set>
#include <string>

#include "engine/scene/EditBox.h"
#include "engine/scene/TableView.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

// Puts scroll views, tables and edit boxes into a running scene and works them by touches, direct
// calls and stepped frames. Time passes only when a test steps or advances the director, so
// glides, bounces, animated offsets and the cursor's blinking stand still in between. What the
// widgets report is caught by small delegates on the test's stack and compared with the widget's
// own state. Positions grow upward, and a content offset is where the container stands relative to
// its view, so scrolling towards later content in a row makes x negative.
class WidgetTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = runScene();
    }
    TouchDispatcher& touches() { return director().getTouchDispatcher(); }
    // Splits the way into equal moves with a frame after each, so the widget sees movement over
    // time and not one jump. From {300, 150} to {100, 250} in ten steps, each move is 20 left and
    // 10 up.
    void drag(Vec2 from, Vec2 to, int steps = 10) {
        touches().touchBegan(1, from);
        for (int i = 1; i <= steps; ++i) {
            // The cast keeps the division from being done in whole numbers, which would give 0 for
            // every step but the last.
            touches().touchMoved(1, from + (to - from) * (float(i) / steps));
            director().step(Director::kFixedStep);
        }
        touches().touchEnded(1, to);
    }
    Scene* scene = nullptr;
};

class CountingDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    int scrolls = 0;
};

TEST_F(WidgetTest, ScrollViewDragsAlongItsDirectionAndBouncesBackPastItsLimits) {
    ScrollView* view = ScrollView::create({400, 300});
    view->setDirection(ScrollDirection::Horizontal);
    // Content 1200 wide in a view of 400 lets the offset run from 400 - 1200 = -800 to 0.
    view->getContainer()->setContentSize({1200, 300});
    CountingDelegate delegate;
    view->setDelegate(&delegate);
    scene->addChild(view);

    // The finger goes 200 left and 100 up. Only the sideways part may count, and the bound of -150
    // leaves the exact distance open.
    drag({300, 150}, {100, 250});
    EXPECT_LT(view->getContentOffset().x, -150);
    EXPECT_EQ(view->getContentOffset().y, 0) << "horizontal only";
    EXPECT_GT(delegate.scrolls, 0);
    // Two seconds let whatever motion follows the lift come to rest before the limit is checked.
    director().advance(2);
    EXPECT_GE(view->getContentOffset().x, view->minContainerOffset().x);

    drag({100, 150}, {390, 150});  // far past the start
    director().advance(2);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0) << "bounced back to the limit";
}

TEST_F(WidgetTest, ScrollViewIgnoresTouchesOutsideItAndSetsAnimatedOffsets) {
    ScrollView* view = ScrollView::create({400, 300});
    view->setPosition(500, 0);
    view->getContainer()->setContentSize({1200, 300});
    CountingDelegate delegate;
    view->setDelegate(&delegate);
    scene->addChild(view);
    drag({100, 100}, {10, 100});
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));

    view->setContentOffset({-300, 0}, true);
    // Still unchanged: the animated call only starts the motion, and no frame has run yet.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    // Slightly longer than the animation, so that its last step surely falls within the time
    // advanced.
    director().advance(ScrollView::kAnimationSeconds + 0.05);
    EXPECT_EQ(view->getContentOffset(), Vec2(-300, 0));
    EXPECT_GT(delegate.scrolls, 1) << "each animated step is reported";
}

// Serves as data source and delegate at once and counts how cells are obtained. The set holds
// plain pointers for counting only and owns no cell.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    Size cellSizeForTable(TableView*) override { return {300, 50}; }
    long numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView* table, long index) override {
        // A cell that scrolled out is asked for first, and a new one is made only when none is
        // free. The index is not set here; the table does that, and the touch callback reads it
        // from the cell.
        TableViewCell* cell = table->dequeueCell();
        if (cell) {
            ++reused;
        } else {
            cell = TableViewCell::create();
            cell->setContentSize({300, 50});
            made.insert(cell);
        }
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched = cell->getIndex(); }
    long count = 100;
    std::set<TableViewCell*> made;
    int reused = 0;
    long touched = -1;
};

TEST_F(WidgetTest, TableViewMakesOnlyVisibleCellsAndReusesThemWhileScrolling) {
    Rows rows;
    TableView* table = TableView::create(&rows, {300, 200});
    table->setTableDelegate(&rows);
    scene->addChild(table);
    // A view 200 high shows four rows of 50. They are there right after creation, with no frame
    // stepped.
    EXPECT_EQ(table->getCellsInUse().size(), 4u);
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    // With 100 rows and y growing upward, the first row lies highest: its lower edge is at 99 * 50
    // = 4950.
    EXPECT_EQ(table->cellAtIndex(0)->getPositionY(), 99 * 50) << "cell 0 at the top";
    EXPECT_NE(table->cellAtIndex(3), nullptr);

    // Thirty moves of 100 bring the offset from 200 - 5000 = -4800 to -1800. The view then covers
    // 1800 to 2000 of the container, which is cells 60 to 63. The cells are swapped inside each
    // call, since no frame runs here.
    for (int i = 0; i < 30; ++i) table->setContentOffset(table->getContentOffset() + Vec2(0, 100));
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    EXPECT_NE(table->cellAtIndex(60), nullptr);
    EXPECT_LE(rows.made.size(), 8u) << "scrolled cells come back from the free list";
    EXPECT_GT(rows.reused, 50);
    // Four rows fill the view when aligned; a view standing between two rows touches five.
    EXPECT_LE(table->getCellsInUse().size(), 5u);
}

TEST_F(WidgetTest, TapOnATableCellReachesTheDelegateButADragDoesNot) {
    Rows rows;
    TableView* table = TableView::create(&rows, {300, 200});
    table->setTableDelegate(&rows);
    scene->addChild(table);
    // The view shows cells 0 to 3 top-down; y = 125 is in the third row from the top.
    touches().touchBegan(1, {10, 125});
    touches().touchEnded(1, {10, 125});
    // Cell 0 covers y from 150 to 200 and cell 1 from 100 to 150, so a tap at 125 gives index 1.
    EXPECT_EQ(rows.touched, 1);
    // Reset to "none", or the index from the tap would hide whether the drag reported a cell.
    rows.touched = -1;
    drag({10, 20}, {10, 120});
    EXPECT_EQ(rows.touched, -1);
}

TEST_F(WidgetTest, HorizontalAndBottomUpTablesLayCellZeroAtTheStart) {
    Rows rows;
    rows.count = 10;
    TableView* table = TableView::create(&rows, {300, 200});
    // Cells were already laid out top-down at creation; the new order shows below without a
    // reload.
    table->setVerticalFillOrder(VerticalFillOrder::BottomUp);
    scene->addChild(table);
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(table->cellAtIndex(3)->getPosition(), Vec2(0, 150));
    // Cell 4 would begin at 4 * 50 = 200, just where the view ends.
    EXPECT_EQ(table->cellAtIndex(4), nullptr);

    table->setDirection(ScrollDirection::Horizontal);
    table->reloadData();
    EXPECT_EQ(table->getContainer()->getContentSize(), Size(3000, 50));
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(table->cellAtIndex(1), nullptr) << "one 300-wide cell fills the view";
    // The view now covers x from 450 to 750: cell 1 spans 300 to 600, cell 2 spans 600 to 900, and
    // cell 0 ended at 300.
    table->setContentOffset({-450, 0});
    EXPECT_NE(table->cellAtIndex(1), nullptr);
    EXPECT_NE(table->cellAtIndex(2), nullptr);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
}

TEST_F(WidgetTest, ReloadDataFollowsTheDataSource) {
    Rows rows;
    rows.count = 2;
    TableView* table = TableView::create(&rows, {300, 200});
    scene->addChild(table);
    EXPECT_EQ(table->getCellsInUse().size(), 2u);
    EXPECT_EQ(table->getContainer()->getContentSize(), Size(300, 100));
    rows.count = 0;
    table->reloadData();
    EXPECT_TRUE(table->getCellsInUse().empty());
    // Both cells went to the free list instead of being dropped, ready for the next reload that
    // needs them.
    EXPECT_EQ(table->getFreeCellCount(), 2u);
}

class NameEntry : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { ++began; }
    void editBoxTextChanged(EditBox*, const std::string& text) override { last = text; }
    void editBoxReturn(EditBox*) override { ++returned; }
    void editBoxEditingDidEnd(EditBox* box) override { ended = box->getText(); }
    int began = 0, returned = 0;
    // The end text starts as something no box here contains, so an end reported with empty text
    // differs from no report at all.
    std::string last, ended = "<not ended>";
};

TEST_F(WidgetTest, EditBoxTakesKeyboardInputUpToItsLimitAndReportsDone) {
    EditBox* box = EditBox::create({420, 84}, NineSliceSprite::create(picture("inputBk.png", 60, 60)));
    box->setMaxLength(10);
    box->setPlaceholder("Your name");
    box->setReturnType(KeyboardReturnType::Done);
    NameEntry entry;
    box->setDelegate(&entry);
    scene->addChild(box);
    EXPECT_EQ(box->getTextLabel()->getString(), "Your name");

    // Text is taken only while the box has the keyboard, so this call leaves it empty.
    box->insertText("ignored");  // no keyboard yet
    EXPECT_EQ(box->getText(), "");
    box->open();
    EXPECT_EQ(EditBox::getFocused(), box);
    EXPECT_EQ(entry.began, 1);
    box->insertText("Jos\xC3\xA9 Alvarez Long");
    // The accented letter takes two bytes in UTF-8, so the ten characters kept are eleven bytes. A
    // limit counted in bytes would have lost the final "r".
    EXPECT_EQ(box->getText(), "Jos\xC3\xA9 Alvar") << "ten characters, not ten bytes";
    box->deleteBackward();
    box->deleteBackward();
    EXPECT_EQ(entry.last, "Jos\xC3\xA9 Alv");
    EXPECT_EQ(box->getTextLabel()->getString(), "Jos\xC3\xA9 Alv");
    box->done();
    EXPECT_EQ(entry.returned, 1);
    EXPECT_EQ(entry.ended, "Jos\xC3\xA9 Alv");
    // The focus is one static pointer shared by all boxes, so it has to be empty again once this
    // one is done.
    EXPECT_EQ(EditBox::getFocused(), nullptr);
}

TEST_F(WidgetTest, EditBoxShowsABlinkingCursorAfterItsTextOnlyWhileEditing) {
    EditBox* box = EditBox::create({420, 84}, nullptr);
    box->setPlaceholder("Your name");
    scene->addChild(box);
    Node* cursor = box->getCursor();
    EXPECT_FALSE(cursor->isVisibleOnScreen()) << "no cursor before the field has the keyboard";
    box->open();
    EXPECT_TRUE(cursor->isVisibleOnScreen());
    const float atStart = cursor->getPositionX();
    EXPECT_LT(atStart, box->getTextLabel()->getPositionX() + 4) << "over the placeholder it stands at the start";
    box->insertText("Ann");
    const float afterText = cursor->getPositionX();
    // The expected place is the label's left edge plus the width of its text, with 2 units of
    // tolerance.
    EXPECT_NEAR(afterText, box->getTextLabel()->getPositionX() + box->getTextLabel()->getContentSize().width, 2)
        << "right after the typed text";
    box->insertText("e");
    EXPECT_GT(cursor->getPositionX(), afterText) << "it moves on with each character";

    int shownFrames = 0, frames = 0;
    // Runs for four times the blink time, long enough to see the cursor both shown and hidden more
    // than once. The bounds of a quarter and three quarters keep the result free of where in the
    // blink the loop starts.
    for (float t = 0; t < 2 * EditBox::kBlinkSeconds * 2; t += Director::kFixedStep, ++frames) {
        director().step(Director::kFixedStep);
        shownFrames += cursor->isVisibleOnScreen();
    }
    EXPECT_GT(shownFrames, frames / 4) << "it blinks: shown about half the time";
    EXPECT_LT(shownFrames, frames * 3 / 4);
    box->done();
    director().step(Director::kFixedStep);
    EXPECT_FALSE(cursor->isVisibleOnScreen()) << "gone once editing ends";
}

TEST_F(WidgetTest, EditBoxOpensOnATapAndLosesTheKeyboardWhenRemoved) {
    EditBox* box = EditBox::create({420, 84}, nullptr);
    box->setPosition(568, 320);
    NameEntry entry;
    box->setDelegate(&entry);
    scene->addChild(box);
    touches().touchBegan(1, {568, 320});
    touches().touchEnded(1, {568, 320});
    EXPECT_TRUE(box->isEditing());
    // Leaving the scene ends the editing and gives up the focus, but it is not a return: the
    // delegate hears the end with the empty text and no return.
    box->removeFromParent();
    EXPECT_EQ(EditBox::getFocused(), nullptr);
    EXPECT_EQ(entry.ended, "");
    EXPECT_EQ(entry.returned, 0);
}

}  // namespace
