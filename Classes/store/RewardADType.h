#pragma once
// What a rewarded advert is watched for. The values 1, 3, 9 and 11 are not used.
enum RewardADType : int {
    RewardADNone = 0,            // nothing pending
    RewardADDoubleGame = 2,      // card double-up: one more card to guess
    RewardADPuzzleGame = 4,      // treasure-map game: the prize doubled
    RewardADCollectDiamond = 5,  // diamond pool: paid a second time
    RewardADOpenChest = 6,       // chest on the reels: opens without gems
    RewardADLevelUp = 7,         // level-up: the coins paid a second time
    RewardADBonusGame = 8,       // risk bonus game: one more roll
    RewardADLuckyWheel = 10,     // lucky wheel: the prize doubled
    RewardADNoCoinSpin = 12,     // slot screen out of coins: the next spin free
};
