#pragma once
// The layout the host's screen-shape answer ("screenRatio") chooses. The answer is
// compared exactly: "16:9" gives the 1136 x 640 design, "FULLSCREEN" the 1344 x 640
// design with the 1136-wide play area shifted right by 104; anything else (another
// case, a trailing blank, nothing) keeps the device's own surface size and no offset.
#include <string>

struct ScreenShape {
    bool hasDesignResolution = false;
    float designWidth = 0;
    float designHeight = 0;
    // How far the 1136-wide play area sits from the left edge.
    int fullScreenOffsetX = 0;

    static ScreenShape fromAnswer(const std::string& answer);
};
