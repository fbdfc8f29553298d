#pragma once
// The five-in-a-row banner: a transparent layer of the screen's size with a turning
// shine and the "5 in a row" word, lit by blinking spots and a light running along its
// main line. Built once per slot screen; each showing slides it in from the left,
// holds it and slides it out to the right (3 s; the spin cycle does not wait).
//
// The layer paints no fill, and its own colour and opacity stay white and 255: a node's
// colour and opacity cascade to its children, so a layer made black with alpha 0 would
// hide the whole banner.
#include "engine/scene/LayerColor.h"

class FiveInARowBanner : public engine::LayerColor {
public:
    // Over the reels and the win lines and beside the big win, under the screen's pop-ups
    // and dialogs: a dialog that opens during the pass is read whole.
    static constexpr int kDrawOrder = 4;
    static constexpr float kPassSeconds = 3.0f;

    static FiveInARowBanner* build();
    const char* getTypeName() const override { return "FiveInARowBanner"; }
    // Adds the banner to `screen` and runs one pass; it removes itself at the end.
    static void show(engine::LayerColor* banner, engine::Node* screen);

    void draw(engine::Renderer& renderer, const engine::DrawState& state) override;

private:
    FiveInARowBanner();
};
