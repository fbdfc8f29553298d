#pragma once
// A small scene that shows the engine at work for the script driver's tests: pictures
// drawn in code, labels in the game's fonts, a menu button and a toggle, a sparkle
// particle system, a progress bar, a payline and an action chain that loops.
// Stable names for scripts: "showcase.spin" (the button), "showcase.taps" (its count),
// "showcase.sound" (the toggle), "showcase.loops" (laps of the action chain).
#include "engine/scene/Label.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Scene.h"

namespace host {

class ShowcaseScene : public engine::Scene {
public:
    static ShowcaseScene* create();
    const char* getTypeName() const override { return "ShowcaseScene"; }
    int taps() const { return taps_; }

    ShowcaseScene();

private:
    void build();
    void onSpin();
    int taps_ = 0;
    int loops_ = 0;
    engine::Label* tapsLabel_ = nullptr;
    engine::Label* loopsLabel_ = nullptr;
    engine::ProgressBar* progress_ = nullptr;
};

}  // namespace host
