#pragma once
// The daily Lucky Mode leaderboard: the player's best score, rank and prize, the prize
// pool, the time left until the board closes, and the scrolling list of leaders. Two
// variants: for the lobby (OK closes it) and after a run (OK asks "Do you want to
// replay?": OK plays another run on the machine, Cancel leaves for the lobby).
//
// The board is filled from the getrank.php answer by refreshWithData; until then it
// shows no rows, zeros and "00:00:00". A player without a place (rank 0: no run today)
// reads "Not ranked yet". The back key and Enter do what OK does. The countdown runs while the board is on screen
// and pauses while it is not.
//
// The player's name, once given, stands under its caption "YOUR NAME".
//
// Node names: "rankingBestScore", "rankingRank", "rankingPrize", "rankingName" (with
// "rankingNameCaption"),
// "rankingPool", "rankingCountdown", "rankingTable" (with "rankingEmpty" while it has no
// rows), the buttons "rankingHelp",
// "rankingNewName", "rankingOK"; in each row "rankBadge", "rankNumber", "rankName",
// "rankScore", "rankBonus".
#include <string>

#include "Classes/ui/NoTouchLayer.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableView.h"

class DialogTableView;
class TipsLayer;

class RankingLayer : public NoTouchLayer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr int kQuestionDrawOrder = 4;
    static constexpr int kNameEntryDrawOrder = 5;
    static constexpr int kHelpDrawOrder = 10;
    // Rows in view at once (the first rows are scrolled into view when shown).
    static constexpr float kRowsInView = 7.5f;
    static constexpr const char* kNotRanked = "Not ranked yet";

    static RankingLayer* create4Home();
    static RankingLayer* create4Replay();
    const char* getTypeName() const override { return "RankingLayer"; }

    virtual int getCellNum() const { return cellNum_; }
    virtual void setCellNum(int n) { cellNum_ = n; }
    virtual engine::Dictionary* getRankDict() const { return rankDict_.get(); }
    virtual void setRankDict(engine::Dictionary* dict) { rankDict_ = dict; }

    // Fills the board from a getrank.php answer; an answer that does not parse leaves
    // an empty board (no rows, zeros).
    void refreshWithData(const std::string& text);
    // Clears the replay question's callbacks (they hold the board).
    void releaseObject();

    bool isReplayVariant() const { return replay_; }
    long getRemainTime() const { return remain_; }
    TipsLayer* getReplayQuestion() const { return question_.get(); }
    engine::TableView* getTable() const;

    void actionHelp(engine::Ref* sender);
    void actionNewName(engine::Ref* sender);
    void actionOK(engine::Ref* sender);
    bool closeByBackKey() override;
    bool pressByEnterKey() override { return closeByBackKey(); }

    // ---- Table -----------------------------------------------------------------------
    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, long index) override;
    long numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

    // The picture of a row's badge: the first three rows have their own, every later
    // row "rankN.png" whatever its rank says.
    static std::string badgeForRow(long row);
    // "HH:MM:SS" of a number of seconds (negative reads as 0).
    static std::string formatCountdown(long seconds);

    void onEnter() override;
    void onExit() override;

private:
    explicit RankingLayer(bool replay);
    bool buildUI();
    ShadowLabelTTF* addValueLabel(const char* name, float size, const engine::Vec2& at);
    engine::Label* addCaption(const std::string& text, const engine::Vec2& at);
    // The stored name and its caption (both hidden while there is no name).
    void showName();
    void fillCell(engine::TableViewCell* cell, long index);
    void showValues();
    void tick();
    void replayAnswered(bool replay);

    bool replay_;
    int cellNum_ = 0;
    engine::RefPtr<engine::Dictionary> rankDict_;
    engine::RefPtr<engine::Array> rankingList_;
    double prizePool_ = 0;
    double bestScore_ = 0;
    double bonus_ = 0;
    int rank_ = 0;
    long remain_ = 0;
    bool counting_ = false;
    engine::Size cellSize_;
    float rowScale_ = 1;

    engine::Sprite* background_ = nullptr;  // children: kept by the scene graph
    DialogTableView* table_ = nullptr;
    ShadowLabelTTF* bestScoreLabel_ = nullptr;
    ShadowLabelTTF* rankLabel_ = nullptr;
    ShadowLabelTTF* prizeLabel_ = nullptr;
    ShadowLabelTTF* nameLabel_ = nullptr;
    engine::Label* nameCaption_ = nullptr;
    ShadowLabelTTF* poolLabel_ = nullptr;
    ShadowLabelTTF* countdownLabel_ = nullptr;
    engine::Label* emptyNote_ = nullptr;
    engine::RefPtr<TipsLayer> question_;
};
