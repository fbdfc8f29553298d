#include "Classes/core/ScreenShape.h"

ScreenShape ScreenShape::fromAnswer(const std::string& answer) {
    ScreenShape shape;
    if (answer == "16:9") {
        shape.hasDesignResolution = true;
        shape.designWidth = 1136;
        shape.designHeight = 640;
    } else if (answer == "FULLSCREEN") {
        // A wider design with a 104-wide side panel each side of the 1136 play area.
        shape.hasDesignResolution = true;
        shape.designWidth = 1344;
        shape.designHeight = 640;
        shape.fullScreenOffsetX = 104;
    }
    return shape;
}
