/*
 * Sets up a table view with the touch priority that dialogs need; both create functions end in the
 * same constructor.
 */
#include "Classes/ui/DialogTableView.h"

#include "engine/scene/Autorelease.h"

DialogTableView::DialogTableView(engine::TableViewDataSource* dataSource, const engine::Size& viewSize,
                                 engine::Node* container)
    : engine::TableView(dataSource, viewSize, container) {
    setTouchPriority(kTouchPriority);
    // Swallowing here would keep a touch from handlers that come later, such as the dialog's
    // buttons at the same priority.
    setSwallowsTouches(false);
}

DialogTableView* DialogTableView::create(engine::TableViewDataSource* dataSource, const engine::Size& viewSize) {
    return create(dataSource, viewSize, nullptr);
}

DialogTableView* DialogTableView::create(engine::TableViewDataSource* dataSource, const engine::Size& viewSize,
                                         engine::Node* container) {
    return engine::autoreleased(new DialogTableView(dataSource, viewSize, container));
}
