#pragma once
// A full-screen node that can take touches: switch touch on and override the
// onTouch... handlers. While touch is on and the layer is running, it is registered
// with the director's touch dispatcher at its priority (0 by default, swallowing);
// it unregisters on exit. Touches are skipped while the layer or an ancestor is
// invisible.
#include "engine/scene/Node.h"
#include "engine/scene/TouchDispatcher.h"

namespace engine {

class Layer : public Node, public TouchHandler {
public:
    static Layer* create();
    Layer();
    ~Layer() override;
    const char* getTypeName() const override { return "Layer"; }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Changing these while registered re-registers (a new registration).
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallowsTouches_; }

    // The default claims nothing.
    bool onTouchBegan(Touch& touch) override { return false; }

protected:
    void enterEngine() override;
    void exitEngine() override;

private:
    void updateRegistration();
    bool touchEnabled_ = false;
    int touchPriority_ = 0;
    bool swallowsTouches_ = true;
    bool registered_ = false;
};

}  // namespace engine
