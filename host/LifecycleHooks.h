#pragma once
// Where the game core attaches to the application's life: the host calls these as the
// window and the player act. Any hook may be empty.
#include <functional>

namespace host {

struct LifecycleHooks {
    std::function<void()> launch;      // once, when the drawing surface is ready
    std::function<void()> background;  // minimised, focus lost, or before closing
    std::function<void()> foreground;  // restored or focus regained
    std::function<void()> backKey;     // Escape (the device's back key)
    std::function<void()> quit;        // the window is closing, after the background event
};

}  // namespace host
