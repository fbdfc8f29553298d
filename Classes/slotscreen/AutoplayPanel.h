#pragma once
// The autoplay panel of the slot screen: how many spins (10, 25, 50, 100 - a press
// starts the run and closes the panel) and the stop rules, which are kept for the next
// time: on any feature, on a win above a multiple of the total bet, and when the
// balance falls below a share of what it is when the run starts.
//
// Node names: "autoplayPanel" (this), "autoplayClose", "autoplay10" ... "autoplay100",
// "autoplayStopFeature", "autoplayStopWin", "autoplayStopBalance" (buttons), and their
// values "autoplayStopFeatureValue", "autoplayStopWinValue", "autoplayStopBalanceValue".
#include <string>

#include "Classes/ui/NoTouchLayer.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine
class PlayPace;

class AutoplayPanel : public NoTouchLayer {
public:
    // nullptr when its pictures are missing. The pace belongs to the screen that shows it.
    static AutoplayPanel* make(PlayPace& pace);
    const char* getTypeName() const override { return "AutoplayPanel"; }

    // Shows the rules as they stand (the balance share as coins of the balance now).
    void refresh();

    void actionStart(int spins);
    void actionStopOnFeature();
    void actionStopOnWin();
    void actionStopBelowBalance();
    void actionClose();

private:
    explicit AutoplayPanel(PlayPace& pace);
    bool buildUI();
    engine::Label* addRule(const std::string& caption, const std::string& name, float y,
                           void (AutoplayPanel::*action)());

    PlayPace& pace_;
    engine::Sprite* panel_ = nullptr;  // children: kept by the scene graph
    engine::Label* featureValue_ = nullptr;
    engine::Label* winValue_ = nullptr;
    engine::Label* balanceValue_ = nullptr;
};
