#pragma once
// The best chance a player has of turning a win into at least 2^k times itself at
// the card double-up: each guess of a colour doubles the current win (1 in 2), each
// guess of a suit quadruples it (1 in 4), a lost guess may be bought back (the win
// stays what it was) up to `buyBacks` times in one game, and the player may stop at
// any time. The chance is the best over every way of playing, worked out exactly by
// dynamic programming over (doublings so far, buy-backs used).
#include <vector>

class DoubleUpOdds {
public:
    // The chances for every k from 0 to `maxDoublings`.
    DoubleUpOdds(int maxDoublings, int buyBacks);
    // The best chance of ending with at least `factor` times the stake (1 for a
    // factor of at most 1, 0 beyond 2^maxDoublings).
    double chanceOfAtLeast(double factor) const;
    int maxDoublings() const { return static_cast<int>(chances_.size()) - 1; }

private:
    // chances_[k]: the best chance of reaching 2^k.
    std::vector<double> chances_;
};
