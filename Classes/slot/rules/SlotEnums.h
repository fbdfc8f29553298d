#pragma once
// The enumerations of a slot machine: symbol ids, verdicts of a grid and of a line,
// the states of the machine, its reels and symbols, the play types and boosters.
// Values are fixed: saved data, the simulator's output and the screens rely on them.

// Symbol ids as the strips and the pay table write them.
namespace SymbolID {
constexpr int Wild = 0;
constexpr int FirstOrdinary = 1;
constexpr int LastOrdinary = 9;
constexpr int Bonus = 100;
constexpr int Scatter = 200;
constexpr int ExpStar = 300;
constexpr int Chest = 400;
constexpr int Puzzle = 500;
constexpr int Diamond = 600;
// Painted over a drawn symbol; strips never hold them.
constexpr bool isSpecial(int id) { return id == ExpStar || id == Chest || id == Puzzle || id == Diamond; }
}  // namespace SymbolID

enum SpinResultCheckType {
    SpinCheckPrepare = 0,
    SpinCheckLanded = 1,
    SpinCheckFill = 2,
};

enum SlotWinType {
    SlotWinNone = 0,
    SlotWinSpecial = 1,
    SlotWinNormal = 2,
};

enum LineWinType {
    LineWinCoins = 0,
    LineWinBonus = 1,
    LineWinNone = 2,
};

enum SpecialWinType {
    SpecialWinExp = 0,
    SpecialWinChest = 1,
    SpecialWinPuzzle = 2,
    SpecialWinDiamond = 3,
};

enum ChestWinType {
    ChestWinItem = 0,
    ChestWinCoins = 1,
};

enum ReelState {
    ReelInit = 0,
    ReelIdle = 1,
    ReelSpinInit = 2,
    ReelSpinning = 3,
    ReelSpinEnd = 4,
    ReelCleaning = 5,
    ReelCleanEnd = 6,
    ReelFillSpin = 7,
    ReelFillEnd = 8,
};

enum SymbolState {
    SymbolReset = 0,
    SymbolReady = 1,
    SymbolMoving = 2,
    SymbolLanded = 3,
};

// A reel's cells, counted from the bottom.
enum SymbolPosition {
    SymbolBottom = 0,
    SymbolMiddle = 1,
    SymbolTop = 2,
};

enum SlotState {
    SlotInit = 0,
    SlotIdle = 1,
    SlotReadySpin = 2,
    SlotReadySpinEnd = 3,
    SlotSpinning = 4,
    SlotSpinEnd = 5,
    SlotFilling = 6,
    SlotFillEnd = 7,
    SlotBigWinOver = 11,
    SlotAskUserName = 12,
    SlotTreasureMapOver = 13,
};

enum PlayType {
    PlayTypeNormal = 0,
    PlayTypeLuckyMode = 1,
};

enum BoosterType {
    BoosterX2 = 0,
    BoosterX3 = 1,
    BoosterX5 = 2,
    BoosterX10 = 3,
    BoosterNone = 4,
};
