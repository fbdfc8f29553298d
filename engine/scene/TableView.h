#pragma once
// A scroll view of equal cells supplied by a data source: only the cells in view exist,
// cells that scroll out are kept for reuse, and a tap on a cell (a touch that did not
// turn into a drag) is reported to the delegate. Vertical tables put cell 0 at the top
// by default; horizontal ones put it at the left. After changing the direction, call
// reloadData().
#include <vector>

#include "engine/scene/ScrollView.h"
#include "engine/scene/TableViewCell.h"

namespace engine {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size cellSizeForTable(TableView* table) = 0;
    // The cell for an index: dequeueCell() or a new TableViewCell, filled.
    virtual TableViewCell* tableCellAtIndex(TableView* table, long index) = 0;
    virtual long numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
};

enum class VerticalFillOrder { TopDown, BottomUp };

class TableView : public ScrollView {
public:
    // Lays out from the data source at once. Both are not owned.
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize, Node* container = nullptr);
    ~TableView() override;
    const char* getTypeName() const override { return "TableView"; }

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setTableDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getTableDelegate() const { return tableDelegate_; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    // Asks the data source again for everything; the first cell is scrolled into view.
    void reloadData();
    // A cell kept for reuse, or nullptr when there is none.
    TableViewCell* dequeueCell();
    // The cell shown for an index, or nullptr when it is not in view.
    TableViewCell* cellAtIndex(long index) const;
    const std::vector<RefPtr<TableViewCell>>& getCellsInUse() const { return used_; }
    size_t getFreeCellCount() const { return free_.size(); }
    // Where a cell's bottom left sits in the container.
    Vec2 offsetFromIndex(long index) const;

    void onTouchEnded(Touch& touch) override;

protected:
    TableView(TableViewDataSource* dataSource, const Size& viewSize, Node* container);
    void offsetChanged() override;

private:
    bool vertical() const { return getDirection() != ScrollDirection::Horizontal; }
    void updateContentSize();
    void layoutVisibleCells();
    long indexFromContainerPoint(const Vec2& point) const;
    void recycle(size_t usedIndex);

    TableViewDataSource* dataSource_;
    TableViewDelegate* tableDelegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::TopDown;
    long cellCount_ = 0;
    Size cellSize_;
    std::vector<RefPtr<TableViewCell>> used_;
    std::vector<RefPtr<TableViewCell>> free_;
    bool laying_ = false;
};

}  // namespace engine
