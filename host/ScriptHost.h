#pragma once
// What a script drives: the platform it runs on, headless or windowed.
#include <string>

#include "engine/core/Geometry.h"
#include "engine/scene/KeypadDispatcher.h"

namespace engine {
class Node;
}

namespace host {

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Runs the game for that much game time (headless: frames of exactly 1/60 s).
    virtual void advance(double seconds) = 0;
    // A finger down and up at a design-space point, one frame apart.
    virtual void tapAt(const engine::Vec2& designPoint) = 0;
    virtual void backKey() = 0;
    // Enter, Space or an arrow, as the keyboard sends it.
    virtual void pressKey(engine::Key key) = 0;
    virtual void background() = 0;
    virtual void foreground() = 0;
    // The current frame as PNG; false when it cannot be written.
    [[nodiscard]] virtual bool screenshot(const std::string& path) = 0;
    // The running scene, or nullptr.
    virtual engine::Node* sceneRoot() = 0;
    // The run ended (the window closed or the game quit).
    virtual bool quitRequested() const = 0;
};

}  // namespace host
