#pragma once
// Asks for the player's name for the Lucky Mode leaderboard: at most 10 characters,
// the keyboard's return key reads Done. Opened by the machine screen at the end of a
// run when no name is stored, and by the leaderboard's new-name button.
//
// When editing ends (whatever the text, an empty one included) the name is stored and
// saved on the next frame, the waiting screen for the next step opens on this dialog's
// parent, and the dialog goes 0.2 s later:
//   opened by the machine screen          mode 2 at draw order 4 (report, then board)
//   from the lobby's leaderboard          mode 3 at draw order 10 (rename, then board)
//   from the leaderboard after a run      mode 4 at draw order 4 (board)
//
// Node names: "nameBackground", "nameTitle", "nameEditBox".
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

    void editBoxEditingDidEnd(engine::EditBox* box) override;
    void onEnter() override;

private:
    AskUserNameLayer(bool fromLeaderboard, bool fromHomeLeaderboard);
    bool buildUI();
    void finishEntry();

    bool fromLeaderboard_;
    bool fromHome_;
    bool finished_ = false;
    engine::EditBox* editBox_ = nullptr;  // a child, kept by the scene graph
};
