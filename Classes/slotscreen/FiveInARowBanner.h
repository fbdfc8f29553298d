#pragma once
// The five-in-a-row banner: a transparent layer of the screen's size with a turning
// shine and the "5 in a row" word, lit by blinking spots and a light running along its
// main line. Built once per slot screen; each showing slides it in from the left,
// holds it and slides it out to the right (3 s; the spin cycle does not wait).
#include "engine/scene/LayerColor.h"

class FiveInARowBanner {
public:
    static constexpr int kDrawOrder = 10;
    static constexpr float kPassSeconds = 3.0f;

    static engine::LayerColor* build();
    // Adds the banner to `screen` and runs one pass; it removes itself at the end.
    static void show(engine::LayerColor* banner, engine::Node* screen);
};
