#pragma once
// One row (or column) of a TableView. Cells are reused: the data source fills a cell
// that TableView::dequeueCell() hands back instead of making a new one.
#include "engine/scene/Node.h"

namespace engine {

class TableViewCell : public Node {
public:
    static constexpr long kNoIndex = -1;
    static TableViewCell* create();
    const char* getTypeName() const override { return "TableViewCell"; }
    long getIndex() const { return index_; }
    void setIndex(long index) { index_ = index; }
    // Forgets the index (the table does it when the cell leaves the view).
    void reset() { index_ = kNoIndex; }

private:
    long index_ = kNoIndex;
};

}  // namespace engine
