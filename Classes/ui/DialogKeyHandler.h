#pragma once
// A pop-up the keyboard reaches first while it is the topmost one on screen
// (DialogKeys): the back key closes it, Enter presses its yes or OK, and the other keys
// (Space, the arrows) stop at it, as its touches do, so nothing acts on the screen
// beneath. Only when no pop-up stands there do the keys reach the screen: its own back
// (the quit question), Space or Enter to spin, the arrows to page.
#include "engine/scene/KeypadDispatcher.h"

class DialogKeyHandler {
public:
    virtual ~DialogKeyHandler() = default;
    // The back key. Close the pop-up the way its cancel or close button would and return
    // true; return true without closing to keep the key from the screen beneath (a
    // pop-up that must be answered); false to let the key go on to what stands below.
    virtual bool closeByBackKey() = 0;
    // Enter. Press the button that says yes or OK and return true, or return true without
    // acting to keep the key; false lets it go on.
    virtual bool pressByEnterKey() { return true; }
    // Space and the arrows: true (the default) keeps them from the screen beneath; a
    // screen-sized help that turns its own pages with them answers false.
    virtual bool keepsOtherKeys() const { return true; }
};
