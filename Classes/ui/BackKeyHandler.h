#pragma once
// A pop-up the back key can close. The back key goes to the topmost visible one on
// screen first (DialogBackKey); only when none stands there does the screen's own back
// run (the quit question).
class BackKeyHandler {
public:
    virtual ~BackKeyHandler() = default;
    // The back key reached this pop-up, the topmost on screen. Close it the way its
    // cancel or close button would and return true; return true without closing to keep
    // the key from the screen beneath (a pop-up that must be answered); false to let the
    // key go on to whatever stands below.
    virtual bool closeByBackKey() = 0;
};
