/*
 * Shows a long run of equal cells with just those in view attached to the container. reloadData()
 * recycles the cells in use, measures the content from the data source and scrolls to cell 0;
 * changes of offset lead to layoutVisibleCells(), which returns cells to free_ and asks the data
 * source for missing ones. Positions are counted in slots from the container's origin, and a
 * top-down table mirrors slot and index. A tap runs the same mapping backwards.
 */
#include "engine/scene/TableView.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Autorelease.h"

namespace engine {

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize, Node* container) {
    return autoreleased(new TableView(dataSource, viewSize, container));
}

TableView::TableView(TableViewDataSource* dataSource, const Size& viewSize, Node* container)
    : ScrollView(viewSize, container), dataSource_(dataSource) {
    setDirection(ScrollDirection::Vertical);
    // The data source is called from here, before create() has returned, so it must be ready to
    // answer by then.
    reloadData();
}

TableView::~TableView() = default;

void TableView::setTableDelegate(TableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    reloadData();
}

void TableView::updateContentSize() {
    cellCount_ = dataSource_ ? std::max(0L, dataSource_->numberOfCellsInTableView(this)) : 0;
    cellSize_ = dataSource_ ? dataSource_->cellSizeForTable(this) : Size{};
    float count = static_cast<float>(cellCount_);
    getContainer()->setContentSize(vertical() ? Size{cellSize_.width, cellSize_.height * count}
                                              : Size{cellSize_.width * count, cellSize_.height});
}

void TableView::reloadData() {
    for (size_t i = used_.size(); i-- > 0;) recycle(i);
    updateContentSize();
    // Cell 0 in view: the top of a top-down table, else the start.
    Vec2 start = vertical() && fillOrder_ == VerticalFillOrder::TopDown ? Vec2(0, minContainerOffset().y) : Vec2();
    setContentOffset(start, false);
}

TableViewCell* TableView::dequeueCell() {
    if (free_.empty()) return nullptr;
    TableViewCell* cell = free_.back().get();
    // The extra reference, handed to the autorelease pool, keeps the cell alive once free_ lets go
    // of it below.
    cell->retain();
    cell->autorelease();
    free_.pop_back();
    return cell;
}

TableViewCell* TableView::cellAtIndex(long index) const {
    for (auto& cell : used_)
        if (cell->getIndex() == index) return cell.get();
    return nullptr;
}

Vec2 TableView::offsetFromIndex(long index) const {
    if (!vertical()) return {cellSize_.width * index, 0};
    // With 10 cells of height 40, cell 0 sits at y 360 top-down and at 0 bottom-up.
    long row = fillOrder_ == VerticalFillOrder::TopDown ? cellCount_ - 1 - index : index;
    return {0, cellSize_.height * row};
}

long TableView::indexFromContainerPoint(const Vec2& point) const {
    float along = vertical() ? point.y : point.x;
    float length = vertical() ? cellSize_.height : cellSize_.width;
    if (length <= 0 || cellCount_ == 0) return -1;
    // floor keeps out a point just before the start: -5 / 40 gives slot -1, where a plain cast
    // would give 0.
    long slot = static_cast<long>(std::floor(along / length));
    if (slot < 0 || slot >= cellCount_) return -1;
    return vertical() && fillOrder_ == VerticalFillOrder::TopDown ? cellCount_ - 1 - slot : slot;
}

void TableView::recycle(size_t usedIndex) {
    // This reference holds the cell while used_ and the parent drop theirs.
    RefPtr<TableViewCell> cell = used_[usedIndex];
    used_.erase(used_.begin() + static_cast<long>(usedIndex));
    if (cell->getParent()) cell->removeFromParent(true);
    cell->reset();
    free_.push_back(cell);
}

void TableView::offsetChanged() {
    layoutVisibleCells();
}

void TableView::layoutVisibleCells() {
    bool nothingToShow = !dataSource_ || cellCount_ == 0 || cellSize_.width <= 0 || cellSize_.height <= 0;
    // Calls made while cells are being placed return at once, as a nested pass would change used_
    // under the loops below.
    if (laying_) return;
    if (nothingToShow) {
        for (size_t i = used_.size(); i-- > 0;) recycle(i);
        return;
    }
    laying_ = true;
    Vec2 offset = getContentOffset();
    const Size& view = getViewSize();
    float length = vertical() ? cellSize_.height : cellSize_.width;
    float from = vertical() ? -offset.y : -offset.x;
    float to = from + (vertical() ? view.height : view.width);
    // Ten cells of height 40 in a view 100 high at offset -300 cover 300 to 400: slots 7 to 9,
    // which top-down are cells 0 to 2. The -1 after ceil leaves out a slot that merely touches the
    // far edge, and the clamps keep the range valid when the content is pulled past its ends.
    long firstSlot = std::clamp(static_cast<long>(std::floor(from / length)), 0L, cellCount_ - 1);
    long lastSlot = std::clamp(static_cast<long>(std::ceil(to / length)) - 1, 0L, cellCount_ - 1);
    bool reversed = vertical() && fillOrder_ == VerticalFillOrder::TopDown;
    long first = reversed ? cellCount_ - 1 - lastSlot : firstSlot;
    long last = reversed ? cellCount_ - 1 - firstSlot : lastSlot;

    // Recycling comes first so that dequeueCell() can hand these cells out in the loop below; it
    // runs backwards because recycle() erases from used_.
    for (size_t i = used_.size(); i-- > 0;) {
        long index = used_[i]->getIndex();
        if (index < first || index > last) recycle(i);
    }
    for (long index = first; index <= last; ++index) {
        if (cellAtIndex(index)) continue;
        TableViewCell* cell = dataSource_->tableCellAtIndex(this, index);
        if (!cell) continue;
        cell->setIndex(index);
        cell->setAnchorPoint({0, 0});
        cell->setPosition(offsetFromIndex(index));
        if (cell->getParent() != getContainer()) {
            if (cell->getParent()) cell->removeFromParent(false);
            getContainer()->addChild(cell);
        }
        used_.emplace_back(cell);
    }
    laying_ = false;
}

void TableView::onTouchEnded(Touch& touch) {
    bool tap = isDragging() && !isTouchMoved();
    ScrollView::onTouchEnded(touch);
    if (!tap || !tableDelegate_ || !getViewRect().containsPoint(touch.location)) return;
    long index = indexFromContainerPoint(getContainer()->convertToNodeSpace(touch.location));
    // A point outside the cells gives index -1, which no cell in use has, so nothing is reported.
    if (TableViewCell* cell = cellAtIndex(index)) {
        // Holds the table in case the delegate releases it during the call.
        RefPtr<TableView> keep(this);
        tableDelegate_->tableCellTouched(this, cell);
    }
}

}  // namespace engine
