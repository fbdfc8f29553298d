#pragma once
// The Lucky Mode help: how a run works and how the daily tournament pays. Opened over
// the leaderboard, and by the machine screen the first time Lucky Mode is played; the
// opener adds it as a child. Close, OK, the back key and Enter all call closeView.
//
// Node names: "helpTitle", "helpLine1" to "helpLine8", "helpClose", "helpOK".
#include "Classes/ui/NoTouchLayer.h"

class MatchModeHelpLayer : public NoTouchLayer {
public:
    static MatchModeHelpLayer* create();
    const char* getTypeName() const override { return "MatchModeHelpLayer"; }

    // "button.wav", then the dialog leaves its parent.
    void closeView(engine::Ref* sender = nullptr);
    bool closeByBackKey() override;
    bool pressByEnterKey() override { return closeByBackKey(); }

private:
    MatchModeHelpLayer();
    bool buildUI();
};
