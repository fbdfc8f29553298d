/*
 * Makes autoreleased cells, so whoever keeps one must retain it.
 */
#include "engine/scene/TableViewCell.h"

#include "engine/scene/Autorelease.h"

namespace engine {

TableViewCell* TableViewCell::create() {
    return autoreleased(new TableViewCell());
}

}  // namespace engine
