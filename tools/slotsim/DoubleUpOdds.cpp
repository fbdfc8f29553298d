#include "tools/slotsim/DoubleUpOdds.h"

#include <algorithm>
#include <cmath>

DoubleUpOdds::DoubleUpOdds(int maxDoublings, int buyBacks) {
    chances_.assign(static_cast<size_t>(maxDoublings) + 1, 0.0);
    const auto losses = static_cast<size_t>(buyBacks) + 1;
    for (int target = 0; target <= maxDoublings; ++target) {
        // best[j][used]: the chance of reaching 2^target from 2^j with `used` buy-backs
        // spent; at or above the target the player stops and has it.
        std::vector<std::vector<double>> best(static_cast<size_t>(target) + 3, std::vector<double>(losses, 1.0));
        for (int j = target - 1; j >= 0; --j) {
            for (int used = buyBacks; used >= 0; --used) {
                auto at = [&](int doublings, int spent) {
                    return doublings >= target ? 1.0 : best[static_cast<size_t>(doublings)][static_cast<size_t>(spent)];
                };
                // A lost guess either costs a buy-back (the win stays) or the game.
                const double lost = used < buyBacks ? at(j, used + 1) : 0.0;
                const double colour = 0.5 * at(j + 1, used) + 0.5 * lost;
                const double suit = 0.25 * at(j + 2, used) + 0.75 * lost;
                best[static_cast<size_t>(j)][static_cast<size_t>(used)] = std::max(colour, suit);
            }
        }
        chances_[static_cast<size_t>(target)] = target == 0 ? 1.0 : best[0][0];
    }
}

double DoubleUpOdds::chanceOfAtLeast(double factor) const {
    if (factor <= 1) return 1.0;
    const double doublings = std::ceil(std::log2(factor) - 1e-12);
    if (doublings > maxDoublings()) return 0.0;
    return chances_[static_cast<size_t>(doublings)];
}
