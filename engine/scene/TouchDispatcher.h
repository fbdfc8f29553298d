#pragma once
// Targeted single-touch dispatch. Touches arrive in design coordinates (the host
// converts window pixels; the mouse acts as a finger on desktop).
//
// Rules
// - Handlers are asked in ascending priority number; at equal priority the later
//   registration is asked first (a dialog's buttons, registered after the dialog, win).
// - A handler claims a touch by returning true from began; it then receives that
//   touch's moved, ended and cancelled. A claimant that swallows ends the search:
//   handlers after it never see the touch.
// - A handler tied to a node is skipped on began while the node is not running or it
//   or an ancestor is invisible.
// - Registration changes from inside a handler: additions take effect after the
//   current dispatch; a removed handler gets nothing more, not even the rest of the
//   current dispatch.
// - While the director is in a scene cross-fade, touches are ignored.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;          // now
    Vec2 previousLocation;  // at the previous event of this touch
    Vec2 startLocation;     // where it began
    Vec2 getDelta() const { return location - previousLocation; }
};

// A handler registered with the director's dispatcher unregisters itself when destroyed.
class TouchHandler {
public:
    virtual ~TouchHandler();
    // Return true to claim the touch.
    virtual bool onTouchBegan(Touch& touch) = 0;
    virtual void onTouchMoved(Touch& touch) {}
    virtual void onTouchEnded(Touch& touch) {}
    virtual void onTouchCancelled(Touch& touch) {}
};

class TouchDispatcher {
public:
    TouchDispatcher() = default;
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;
    ~TouchDispatcher();

    // `owner`, if given, is the node whose visibility and running state gate the
    // handler; it is kept alive while one of its callbacks runs. Registering a handler
    // again replaces its priority and swallow flag (it counts as a new registration).
    void addHandler(TouchHandler* handler, int priority, bool swallows, Node* owner = nullptr);
    void removeHandler(TouchHandler* handler);
    bool hasHandler(const TouchHandler* handler) const;
    void removeAllHandlers();
    size_t handlerCount() const;

    // The host's entry points, one touch id per finger.
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);
    // Cancels every touch in progress (the app went to the background).
    void cancelAllTouches();

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

private:
    struct Entry {
        TouchHandler* handler;
        int priority;
        bool swallows;
        Node* owner;
        bool removed = false;
    };
    enum class Phase { Moved, Ended, Cancelled };
    void deliver(int id, const Vec2& location, Phase phase);
    void insertEntry(std::shared_ptr<Entry> entry);
    void finishDispatch();
    static bool ownerAcceptsTouches(const Node* owner);

    std::vector<std::shared_ptr<Entry>> entries_;  // in asking order
    std::vector<std::shared_ptr<Entry>> pending_;  // added during a dispatch
    struct TouchState {
        Touch touch;
        std::vector<std::shared_ptr<Entry>> claimants;
    };
    std::unordered_map<int, TouchState> touches_;
    int dispatching_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
