#include "Classes/slot/rules/GridEvaluator.h"

#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

SpecialWinType specialTypeOf(uint8_t code) {
    switch (code) {
        case SymbolCode::ExpStar:
            return SpecialWinExp;
        case SymbolCode::Puzzle:
            return SpecialWinPuzzle;
        case SymbolCode::Diamond:
            return SpecialWinDiamond;
        default: return SpecialWinChest;
    }
}

int countBits(uint16_t bits) {
    unsigned x = bits;
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return static_cast<int>((x + (x >> 8)) & 0x1Fu);
}

// The grid's cells that hold one code, as a mask of cells.
class CellFinder {
public:
    explicit CellFinder(const SymbolGrid& grid) : grid_(grid) {
#if defined(__SSE2__)
        codes_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grid.code));
#endif
    }
    uint16_t cellsOf(uint8_t code) const {
#if defined(__SSE2__)
        const __m128i equal = _mm_cmpeq_epi8(codes_, _mm_set1_epi8(static_cast<char>(code)));
        return static_cast<uint16_t>(_mm_movemask_epi8(equal) & 0x7FFF);
#else
        uint16_t cells = 0;
        for (int cell = 0; cell < SymbolGrid::kCells; ++cell)
            if (grid_.code[cell] == code) cells = static_cast<uint16_t>(cells | (1u << cell));
        return cells;
#endif
    }
    uint16_t specialCells() const {
#if defined(__SSE2__)
        // Special codes are 12 to 15: code - 12 is at most 3, unsigned.
        const __m128i fromStar = _mm_sub_epi8(codes_, _mm_set1_epi8(static_cast<char>(SymbolCode::ExpStar)));
        const __m128i special = _mm_cmpeq_epi8(_mm_min_epu8(fromStar, _mm_set1_epi8(3)), fromStar);
        return static_cast<uint16_t>(_mm_movemask_epi8(special) & 0x7FFF);
#else
        uint16_t cells = 0;
        for (int cell = 0; cell < SymbolGrid::kCells; ++cell)
            if (SymbolCode::isSpecial(grid_.code[cell])) cells = static_cast<uint16_t>(cells | (1u << cell));
        return cells;
#endif
    }

private:
    const SymbolGrid& grid_;
#if defined(__SSE2__)
    __m128i codes_;
#endif
};

// Three bonus symbols on one line need bonus symbols on three reels.
bool bonusLinePossible(uint16_t bonusCells) {
    if (countBits(bonusCells) < 3) return false;
    int reels = 0;
    for (int reel = 0; reel < MachineConfig::kReels; ++reel)
        reels += (bonusCells >> (reel * MachineConfig::kRows)) & 7u ? 1 : 0;
    return reels >= 3;
}

LineOutcome evaluateLine(const SymbolGrid& grid, const MachineConfig& config, int line) {
    const uint8_t* cells = config.lineTable.cells(line);
    const uint8_t codes[5] = {grid.code[cells[0]], grid.code[cells[1]], grid.code[cells[2]], grid.code[cells[3]],
                              grid.code[cells[4]]};
    return LineEvaluator::evaluateCodes(codes, config.payTable);
}

// The coin lines of a grid that do not start with two wilds, with each one's run and
// symbol. A line pays the symbol of its first cell, or of its second when the first is
// a wild, over the run of reels from reel 1 that hold it or a wild; so for each such
// symbol the lines where it runs two, three, four or five reels come from the line
// tables at once.
uint64_t runLinesPlain(const SymbolGrid& grid, const MachineConfig& config, const CellFinder& finder,
                       uint16_t wildCells, uint64_t leadingWilds, uint8_t* runOf, uint8_t* symbolOf) {
    const LineTable& table = config.lineTable;
    const PayTable& pays = config.payTable;
    uint64_t coinLines = 0;
    uint32_t candidates = 1u << grid.code[0] | 1u << grid.code[1] | 1u << grid.code[2];
    if (wildCells & 7u) candidates |= 1u << grid.code[3] | 1u << grid.code[4] | 1u << grid.code[5];
    candidates &= pays.runPayingCodes() & ~(1u << SymbolCode::Wild);
    while (candidates) {
        const auto symbol = static_cast<uint8_t>(std::countr_zero(candidates));
        candidates &= candidates - 1;
        const uint16_t run = finder.cellsOf(symbol) | wildCells;
        const uint64_t two = table.linesThroughFirstTwo(run) & ~leadingWilds;
        if (!two) continue;
        const uint64_t three = two & table.linesThrough(2, run);
        const uint64_t four = three & table.linesThrough(3, run);
        const uint64_t five = four & table.linesThrough(4, run);
        const uint64_t exactly[4] = {two & ~three, three & ~four, four & ~five, five};
        for (int n = 2; n <= 5; ++n) {
            uint64_t lines = exactly[n - 2];
            if (!lines || pays.payOfCode(symbol, n) <= 0) continue;
            coinLines |= lines;
            for (; lines; lines &= lines - 1) {
                const int line = std::countr_zero(lines);
                runOf[line] = static_cast<uint8_t>(n);
                symbolOf[line] = symbol;
            }
        }
    }
    return coinLines;
}

#if defined(__x86_64__)
// GCC 12's AVX-512 headers trip its own uninitialised-value warnings in optimised builds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// The same lines with every line in a byte lane of its own: each reel's cells of all
// lines are read from the grid by one byte permutation, and the rule runs on the lanes
// with no branch (the symbols a grid holds and how many lines win are what the branches
// of the plain way would guess at).
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) uint64_t runLinesVbmi(const SymbolGrid& grid,
                                                                             const MachineConfig& config,
                                                                             uint8_t* runOf, uint8_t* symbolOf) {
    static_assert(SymbolCode::Wild == 0 && SymbolCode::Other == 16 && LineTable::kMaxLines <= 64);
    const LineTable& table = config.lineTable;
    const __m512i codes = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(grid.code)));
    __m512i reel[MachineConfig::kReels];
    for (int r = 0; r < MachineConfig::kReels; ++r)
        reel[r] = _mm512_permutexvar_epi8(_mm512_loadu_si512(table.cellOfEachLine(r)), codes);
    const __m512i wild = _mm512_setzero_si512();
    const __mmask64 firstWild = _mm512_cmpeq_epi8_mask(reel[0], wild);
    const __mmask64 secondWild = _mm512_cmpeq_epi8_mask(reel[1], wild);
    // The symbol a line pays: its first, or its second after a wild.
    const __m512i symbol = _mm512_mask_blend_epi8(firstWild, reel[0], reel[1]);
    __mmask64 holds[MachineConfig::kReels];
    for (int r = 2; r < MachineConfig::kReels; ++r)
        holds[r] = _mm512_cmpeq_epi8_mask(reel[r], symbol) | _mm512_cmpeq_epi8_mask(reel[r], wild);
    const __mmask64 two = (firstWild | secondWild | _mm512_cmpeq_epi8_mask(reel[1], reel[0])) &
                          ~(firstWild & secondWild) & table.allLines();
    const __mmask64 three = two & holds[2];
    const __mmask64 four = three & holds[3];
    const __mmask64 five = four & holds[4];
    const __m512i one = _mm512_set1_epi8(1);
    __m512i run = _mm512_set1_epi8(2);
    run = _mm512_mask_add_epi8(run, three, run, one);
    run = _mm512_mask_add_epi8(run, four, run, one);
    run = _mm512_mask_add_epi8(run, five, run, one);
    // Byte symbol * 4 + run - 2 of the pay table's positive runs; Other pays nothing.
    const __m512i fourTimes = _mm512_add_epi8(_mm512_add_epi8(symbol, symbol), _mm512_add_epi8(symbol, symbol));
    const __m512i at = _mm512_add_epi8(fourTimes, _mm512_sub_epi8(run, _mm512_set1_epi8(2)));
    const __m512i pays = _mm512_permutexvar_epi8(at, _mm512_loadu_si512(config.payTable.positiveRuns()));
    const __mmask64 paying = _mm512_test_epi8_mask(pays, pays) &
                             _mm512_cmpneq_epi8_mask(symbol, _mm512_set1_epi8(static_cast<char>(SymbolCode::Other)));
    _mm512_storeu_si512(runOf, run);
    _mm512_storeu_si512(symbolOf, symbol);
    return two & paying;
}
#pragma GCC diagnostic pop
#endif

// The coin lines and bonus lines of a grid. Lines starting with two wilds weigh the
// wilds' own pay against the symbol's, and a line with three bonus symbols is a bonus
// line: both are rare and take the whole line rule.
void checkLines(const SymbolGrid& grid, const MachineConfig& config, const CellFinder& finder, uint16_t wildCells,
                uint16_t bonusCells, GridEvaluator::Way way, GridEvaluation& out) {
    const LineTable& table = config.lineTable;
    const PayTable& pays = config.payTable;
    // Written for the coin lines only, and read only for them (a whole vector at a time).
    uint8_t runOf[64];
    uint8_t symbolOf[64];

    const uint64_t leadingWilds = table.linesThroughFirstTwo(wildCells);
#if defined(__x86_64__)
    uint64_t coinLines = way == GridEvaluator::Way::vbmi
                             ? runLinesVbmi(grid, config, runOf, symbolOf)
                             : runLinesPlain(grid, config, finder, wildCells, leadingWilds, runOf, symbolOf);
#else
    (void)way;
    uint64_t coinLines = runLinesPlain(grid, config, finder, wildCells, leadingWilds, runOf, symbolOf);
#endif
    for (uint64_t lines = leadingWilds & table.allLines(); lines; lines &= lines - 1) {
        const int line = std::countr_zero(lines);
        const LineOutcome lineOut = evaluateLine(grid, config, line);
        if (lineOut.winType != LineWinCoins) continue;
        coinLines |= uint64_t{1} << line;
        runOf[line] = static_cast<uint8_t>(lineOut.numOfWinSymbol);
        symbolOf[line] = SymbolCode::of(lineOut.winSymbolID);
    }

    if (bonusLinePossible(bonusCells)) {
        int bestBonus = 0;
        // On a tie the lower line number stays.
        for (int line = 0; line < table.numOfLines(); ++line) {
            if (countBits(bonusCells & table.lineCells(line)) < 3) continue;
            out.lines[line] = evaluateLine(grid, config, line);
            out.bonusLineMask |= uint64_t{1} << line;
            out.isWinBonus = true;
            out.winType = SlotWinNormal;
            if (out.lines[line].numOfBonus > bestBonus) {
                bestBonus = out.lines[line].numOfBonus;
                out.winBonusLine = line + 1;
            }
        }
        // A bonus line's coins are not paid.
        coinLines &= ~out.bonusLineMask;
    }

    // Line order: the coins add up in it.
    out.coinLineMask = coinLines;
    if (coinLines) {
        out.isWinCoins = true;
        out.winType = SlotWinNormal;
    }
    for (; coinLines; coinLines &= coinLines - 1) {
        const int line = std::countr_zero(coinLines);
        const int n = runOf[line];
        LineOutcome& lineOut = out.lines[line];
        lineOut = LineOutcome();
        lineOut.winSymbolID = SymbolCode::idOf(symbolOf[line]);
        lineOut.numOfWinSymbol = n;
        lineOut.winCoins = pays.payOfCode(symbolOf[line], n);
        lineOut.winType = LineWinCoins;
        if (bonusCells & table.lineCells(line)) {
            const uint8_t* cells = table.cells(line);
            for (int reel = 0; reel < 5; ++reel) {
                if (!(bonusCells >> cells[reel] & 1u)) continue;
                lineOut.bonusMask = static_cast<uint8_t>(lineOut.bonusMask | (1u << reel));
                ++lineOut.numOfBonus;
            }
        }
        out.winCoins += lineOut.winCoins;
        out.winningCellMask |= table.runCells(line, n);
        if (n == 5) out.fiveInARow = true;
    }
}

void checkScatter(uint16_t scatterCells, GridEvaluation& out) {
    out.scatterMask = scatterCells;
    out.scatterCount = countBits(scatterCells);
    if (out.scatterCount >= 3) {
        out.numOfScatter = out.scatterCount;
        out.isWinScatter = true;
        out.winType = SlotWinNormal;
    }
}

// Reel 1 to 5, each top to bottom: the order of the cell numbers.
void checkSpecialWin(const SymbolGrid& grid, uint16_t specialCells, GridEvaluation& out) {
    if (out.winType != SlotWinNone || specialCells == 0) return;
    const int cell = std::countr_zero(specialCells);
    out.hasSpecial = true;
    out.specialReel = cell / MachineConfig::kRows;
    out.specialRow = cell % MachineConfig::kRows;
    out.specialWinType = specialTypeOf(grid.code[cell]);
    out.winType = SlotWinSpecial;
}

}  // namespace

bool GridEvaluator::has(Way way) {
#if defined(__x86_64__)
    static const bool vbmi = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi");
    return way == Way::plain || vbmi;
#else
    return way == Way::plain;
#endif
}

GridEvaluator::Way GridEvaluator::fastestWay() {
    static const Way fastest = has(Way::vbmi) ? Way::vbmi : Way::plain;
    return fastest;
}

void GridEvaluator::evaluate(const SymbolGrid& grid, const MachineConfig& config, SpinResultCheckType checkType,
                             GridEvaluation& out, Way way) {
    if (!has(way)) way = Way::plain;
    // Only the fields that accumulate need resetting; the line slots are read through the masks.
    out.checkType = checkType;
    out.winType = SlotWinNone;
    out.winCoins = 0;
    out.isWinCoins = out.isWinBonus = out.isWinScatter = false;
    out.numOfScatter = out.scatterCount = 0;
    out.winBonusLine = 0;
    out.winningCellMask = 0;
    out.fiveInARow = false;
    out.hasSpecial = false;
    out.specialWinType = SpecialWinChest;
    out.specialReel = out.specialRow = -1;
    out.numOfLines = config.numOfLines;
    out.coinLineMask = out.bonusLineMask = 0;

    const CellFinder finder(grid);
    checkLines(grid, config, finder, finder.cellsOf(SymbolCode::Wild), finder.cellsOf(SymbolCode::Bonus), way,
               out);
    checkScatter(finder.cellsOf(SymbolCode::Scatter), out);
    if (checkType == SpinCheckLanded) checkSpecialWin(grid, finder.specialCells(), out);
}
