#pragma once
// A table view that scrolls inside a dialog: its touch handler sits at -257 without
// swallowing, so it scrolls above the dialog's blocker while the dialog's buttons
// still receive their touches (the leaderboard).
#include "engine/scene/TableView.h"

class DialogTableView : public engine::TableView {
public:
    static constexpr int kTouchPriority = -257;
    // Lays its content out from the data source at once. Neither is owned.
    static DialogTableView* create(engine::TableViewDataSource* dataSource, const engine::Size& viewSize);
    static DialogTableView* create(engine::TableViewDataSource* dataSource, const engine::Size& viewSize,
                                   engine::Node* container);
    const char* getTypeName() const override { return "DialogTableView"; }

protected:
    DialogTableView(engine::TableViewDataSource* dataSource, const engine::Size& viewSize, engine::Node* container);
};
