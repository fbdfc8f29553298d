#pragma once
// The "Connecting to service..." screen of the tournament: it blocks the screen under
// it, makes its request when it is shown and hands the answer on.
//
//   mode 1  lobby's leaderboard button     fetch the board, show it for the lobby
//   mode 2  end of a Lucky Mode run        send the pending report, then fetch the board
//                                          and show it for replay (no report pending:
//                                          no request, the screen goes away)
//   mode 3  rename from the lobby's board  report 0 and 0 so the server learns the name,
//                                          then the lobby opens a fresh mode-1 screen
//   mode 4  rename from a run's board      fetch the board, show it for replay
//
// Any status but 200 shows kErrorText with one OK; in mode 2 the OK also leaves the
// machine for the lobby, and a failed report stays pending for the next start, unless
// the server refused it for good (401, 422), which drops it. A request keeps the screen
// alive until its completion has run; a screen taken off its parent meanwhile drops the
// answer.
//
// Node names: "waitingBackground", "waitingText"; the board and the error dialog keep
// their own.
#include "Classes/ui/NoTouchLayer.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpClient.h"

class RankingLayer;
class TipsLayer;

class WaitingLayer : public NoTouchLayer {
public:
    static constexpr int kRankingDrawOrder = 4;
    static constexpr int kDialogDrawOrder = 5;
    static constexpr const char* kErrorText = "Cannot connect to the tournament service. Please try again later.";

    // Modes 1 to 4; nullptr (logged) for another mode or missing pictures.
    static WaitingLayer* create(int mode);
    const char* getTypeName() const override { return "WaitingLayer"; }

    int getMode() const { return mode_; }
    RankingLayer* getRankingLayer() const { return ranking_.get(); }
    TipsLayer* getErrorDialog() const { return tips_.get(); }

    void getRankDataFromService();
    void uploadMatchScore();
    // Drops the error dialog's callbacks and lets the board drop what it holds; the
    // machine screen calls it when the machine is left.
    void releaseObject();

    void onEnter() override;

private:
    explicit WaitingLayer(int mode);
    bool buildUI();
    void onRankAnswer(const engine::HttpResponse& response);
    void onReportAnswer(const engine::HttpResponse& response);
    void showError();

    int mode_;
    bool requesting_ = false;
    engine::RefPtr<RankingLayer> ranking_;
    engine::RefPtr<TipsLayer> tips_;
};
