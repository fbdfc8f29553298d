#pragma once
// Asks for the player's name for the Lucky Mode leaderboard: at most 10 characters in
// a field with a blinking cursor, the keyboard's return key reads Done, and OK and
// Cancel buttons. Opened by the machine screen at the end of a run when no name is
// stored, and by the leaderboard's new-name button.
//
// OK, or the return key (Enter), stores and saves the name (whatever the text, an empty
// one included); the waiting screen for the next step opens on this dialog's parent,
// and the dialog goes 0.2 s later:
//   opened by the machine screen          mode 2 at draw order 4 (report, then board)
//   from the lobby's leaderboard          mode 3 at draw order 10 (rename, then board)
//   from the leaderboard after a run      mode 4 at draw order 4 (board)
// Cancel, the back key, or the keyboard put away (Escape) keeps the name as it was and
// goes on without renaming: after a run to the report and the board (mode 2), from a
// leaderboard back to that board (the lobby's, or mode 4).
//
// Node names: "nameBackground", "nameTitle", "nameEditBox", "nameOK", "nameCancel".
#include "Classes/ui/NoTouchLayer.h"
#include "engine/scene/EditBox.h"

class AskUserNameLayer : public NoTouchLayer, public engine::EditBoxDelegate {
public:
    static constexpr int kMaxNameLength = 10;
    static constexpr float kCloseDelay = 0.2f;

    static AskUserNameLayer* create(bool fromLeaderboard, bool fromHomeLeaderboard);
    const char* getTypeName() const override { return "AskUserNameLayer"; }

    virtual bool getisFromLeaderboard() const { return fromLeaderboard_; }
    virtual void setisFromLeaderboard(bool v) { fromLeaderboard_ = v; }
    virtual bool getisFromHomeLeaderboard() const { return fromHome_; }
    virtual void setisFromHomeLeaderboard(bool v) { fromHome_ = v; }
    engine::EditBox* getEditBox() const { return editBox_; }
    // The waiting screen's mode the entry leads to (2, 3 or 4) and where it goes.
    int nextMode() const;
    int nextDrawOrder() const;

    void actionOK(engine::Ref* sender);
    void actionCancel(engine::Ref* sender);
    bool closeByBackKey() override;
    // With the keyboard put away, Enter is OK (while typing it is the field's Done).
    bool pressByEnterKey() override;

    void editBoxReturn(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;
    void onEnter() override;

private:
    AskUserNameLayer(bool fromLeaderboard, bool fromHomeLeaderboard);
    bool buildUI();
    // Stores the name (accepted) or not, opens the next step and goes; once only.
    void finishEntry(bool accepted);

    bool fromLeaderboard_;
    bool fromHome_;
    bool finished_ = false;
    bool returnPressed_ = false;
    engine::EditBox* editBox_ = nullptr;  // a child, kept by the scene graph
};
