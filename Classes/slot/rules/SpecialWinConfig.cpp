/*
 * Turns the special-win dictionary into plain numbers, section by section. Loading tolerates gaps:
 * a missing section is logged and its numbers stay zero, which for an opening chance means
 * SpecialPlacement never picks that symbol.
 */
#include "Classes/slot/rules/SpecialWinConfig.h"

#include "engine/core/Log.h"

namespace {

// N comes from the target array: a shorter list leaves the remaining entries at zero, and a longer
// one is read only up to N.
template <class T, size_t N>
void readNumbers(const engine::Dictionary* dict, const char* key, std::array<T, N>& out) {
    out.fill(T{});
    const engine::Array* values = dict ? dict->arrayForKey(key) : nullptr;
    // A null dictionary ends here as well as a missing key, so load can pass a section it did not
    // find.
    if (!values) {
        engine::log("SpecialWinConfig::load missing array %s", key);
        return;
    }
    for (size_t i = 0; i < N && i < values->count(); ++i) {
        const engine::String* text = values->stringAt(i);
        // The text is read as a double and then cast, so in an integer array "12.9" becomes 12.
        if (text) out[i] = static_cast<T>(text->doubleValue());
    }
}

}  // namespace

// Everything is reset first, so a second load keeps nothing from the one before, even when `data`
// is null.
void SpecialWinConfig::load(const engine::Dictionary* data) {
    *this = SpecialWinConfig();
    if (!data) {
        engine::log("SpecialWinConfig::load no special-win data");
        return;
    }
    const engine::Dictionary* chest = data->dictionaryForKey("Chest");
    const engine::Dictionary* puzzle = data->dictionaryForKey("Puzzle");
    const engine::Dictionary* exp = data->dictionaryForKey("Exp");
    const engine::Dictionary* bonus = data->dictionaryForKey("BONUS");
    if (!chest || !puzzle || !exp || !bonus) engine::log("SpecialWinConfig::load a special-win dictionary is missing");
    if (chest) {
        chestOpenProbability = chest->valueForKey("OpenProbability")->intValue();
        chestPropProbability = chest->valueForKey("PropProbability")->intValue();
        chestFirstOpenReward = chest->valueForKey("FirstOpenReward")->doubleValue();
    }
    readNumbers(chest, "NormalProbability", chestNormalProbability);
    readNumbers(chest, "NormalReward", chestNormalReward);
    if (puzzle) puzzleOpenProbability = puzzle->valueForKey("OpenProbability")->intValue();
    readNumbers(puzzle, "PatchProbability", puzzlePatchProbability);
    if (exp) {
        expOpenProbability = exp->valueForKey("OpenProbability")->intValue();
        expReward = exp->valueForKey("Reward")->doubleValue();
    }
    // SlotRules uses diamond1 and diamond2 as the chances with no and one diamond held, and
    // initBonus as the least the pool pays.
    if (bonus) {
        bonusOpenProbability = bonus->valueForKey("OpenProbability")->intValue();
        diamond1 = bonus->valueForKey("Diamond1")->intValue();
        diamond2 = bonus->valueForKey("Diamond2")->intValue();
        initBonus = bonus->valueForKey("InitBonus")->doubleValue();
    }
}
