/*
 * Loads and saves the turbo and autoplay settings and steps through the values a setting offers.
 * In both choice lists 0 is left out because it means off; load() and nextChoice() rely on that.
 */
#include "Classes/slotscreen/PaceSettings.h"

#include <algorithm>

#include "engine/core/SettingsStore.h"

namespace {

constexpr const char* kTurboKey = "turboOn";
constexpr const char* kFeatureKey = "autoplayStopOnFeature";
constexpr const char* kWinTimesKey = "autoplayStopOnWinTimes";
constexpr const char* kBalanceKey = "autoplayStopBelowPercent";

// A stored number that is not among the choices switches the setting off: for win times 25 stays
// 25, while 30 becomes 0.
int offeredOrOff(const std::vector<int>& choices, int stored) {
    return std::find(choices.begin(), choices.end(), stored) != choices.end() ? stored : 0;
}

}  // namespace

const std::vector<int>& PaceSettings::winTimesChoices() {
    static const std::vector<int> choices{10, 25, 50, 100};
    return choices;
}

const std::vector<int>& PaceSettings::balancePercentChoices() {
    static const std::vector<int> choices{75, 50, 25};
    return choices;
}

PaceSettings PaceSettings::load() {
    engine::SettingsStore& store = engine::SettingsStore::shared();
    PaceSettings settings;
    settings.turbo = store.getBoolForKey(kTurboKey, false);
    settings.stopOnFeature = store.getBoolForKey(kFeatureKey, false);
    settings.stopOnWinTimes = offeredOrOff(winTimesChoices(), store.getIntegerForKey(kWinTimesKey, 0));
    settings.stopBelowPercent = offeredOrOff(balancePercentChoices(), store.getIntegerForKey(kBalanceKey, 0));
    return settings;
}

// Values are written as they are, since load() does the filtering; one flush follows after all
// four.
void PaceSettings::save() const {
    engine::SettingsStore& store = engine::SettingsStore::shared();
    store.setBoolForKey(kTurboKey, turbo);
    store.setBoolForKey(kFeatureKey, stopOnFeature);
    store.setIntegerForKey(kWinTimesKey, stopOnWinTimes);
    store.setIntegerForKey(kBalanceKey, stopBelowPercent);
    store.flush();
}

// Cycles from off through the list and back to off: with the win times, 0 gives 10, 25 gives 50
// and 100 gives 0. An unknown value is treated like off.
int PaceSettings::nextChoice(const std::vector<int>& choices, int current) {
    if (choices.empty()) return 0;
    auto at = std::find(choices.begin(), choices.end(), current);
    if (at == choices.end()) return choices.front();
    ++at;
    return at == choices.end() ? 0 : *at;
}
