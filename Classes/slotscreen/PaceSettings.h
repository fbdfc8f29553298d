#pragma once
// The player's pace choices on the slot screens, kept in the settings store: the turbo
// switch and the autoplay stop rules. Nothing stored means all off, which plays the
// machines as they always played. Stored values outside the offered choices read as off.
#include <vector>

struct PaceSettings {
    // The autoplay stop rules a player can choose: a win above so many total bets, and
    // the balance below this share (in percent) of the balance when the run starts.
    static const std::vector<int>& winTimesChoices();
    static const std::vector<int>& balancePercentChoices();

    bool turbo = false;
    bool stopOnFeature = false;
    int stopOnWinTimes = 0;    // 0 or one of winTimesChoices()
    int stopBelowPercent = 0;  // 0 or one of balancePercentChoices()

    static PaceSettings load();
    void save() const;
    // The choice after `current` in `choices`, 0 (off) after the last, the first after 0.
    static int nextChoice(const std::vector<int>& choices, int current);
};
