#include "Classes/slot/rules/FirstDropOdds.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

namespace {

constexpr uint8_t kWild = SymbolCode::Wild;
// The candidate symbol of a line whose cells so far are all wilds.
constexpr uint8_t kAllWild = 31;

// What one line has shown so far, reel by reel: the symbol it runs on (d), how many
// reels the run covers (n), how many wilds it starts with (w), how many bonus symbols
// it shows anywhere (b), and whether the run has ended.
struct LineState {
    uint8_t d = kAllWild, n = 0, w = 0, b = 0;
    bool ended = false;

    // Fifteen bits: d, n, w, b and the end of the run.
    static constexpr int kStates = 1 << 15;
    uint16_t packed() const {
        return static_cast<uint16_t>(d | n << 5 | w << 8 | b << 11 | static_cast<int>(ended) << 14);
    }
    static LineState unpacked(uint16_t bits) {
        LineState s;
        s.d = static_cast<uint8_t>(bits & 31);
        s.n = static_cast<uint8_t>(bits >> 5 & 7);
        s.w = static_cast<uint8_t>(bits >> 8 & 7);
        s.b = static_cast<uint8_t>(bits >> 11 & 7);
        s.ended = (bits >> 14 & 1) != 0;
        return s;
    }

    // The next reel's cell on this line. The run is the symbols from reel 1 on that
    // are d or a wild; d is the first symbol that is not a wild.
    void advance(uint8_t cell) {
        if (cell == SymbolCode::Bonus) ++b;
        if (ended) return;
        if (d == kAllWild) {
            if (cell == kWild) {
                ++w;
            } else {
                d = cell;
                // One wild in front pays as the symbol it joins: only two or more count.
                if (w < 2) w = 0;
            }
            ++n;
        } else if (cell == d || cell == kWild) {
            ++n;
        } else {
            ended = true;
        }
    }
};

// The symbol and run a line whose run stops at n pays by the line rule, or none.
std::pair<int, int> finalRun(const LineState& s, int n, const PayTable& pays) {
    if (s.d == kAllWild) return {kWild, 5};
    // Two different symbols without a wild in front pay nothing.
    if (n < 2) return {-1, 0};
    if (s.w >= 2 && pays.payOfCode(kWild, s.w) > pays.payOfCode(s.d, n)) return {kWild, s.w};
    return {s.d, n};
}

double payOf(std::pair<int, int> run, const PayTable& pays) {
    return run.first < 0 ? 0 : pays.payOfCode(static_cast<uint8_t>(run.first), run.second);
}

enum class Verdict { Satisfied, Impossible, Open };

// Whether a line surely pays coins, surely does not, or may still go either way,
// with `left` reels still to come.
Verdict judgeCoins(const LineState& s, int left, const PayTable& pays) {
    const bool noBonusLine = s.b + left < 3;
    if (s.ended || left == 0) {
        if (payOf(finalRun(s, s.n, pays), pays) <= 0 || s.b >= 3) return Verdict::Impossible;
        return noBonusLine ? Verdict::Satisfied : Verdict::Open;
    }
    if (s.d == kAllWild) return Verdict::Open;
    bool anyPays = false, allPay = true;
    for (int m = s.n; m <= 5; ++m) {
        const bool pays_ = payOf(finalRun(s, m, pays), pays) > 0;
        anyPays = anyPays || pays_;
        allPay = allPay && pays_;
    }
    if (!anyPays) return Verdict::Impossible;
    return allPay && noBonusLine ? Verdict::Satisfied : Verdict::Open;
}

// Whether a line surely shows the top award (symbol, count), surely does not, or may.
Verdict judgeTopAward(const LineState& s, int left, const PayTable& pays, std::pair<int, int> top) {
    if (s.ended || left == 0) {
        if (finalRun(s, s.n, pays) != top || s.b >= 3) return Verdict::Impossible;
        return s.b + left < 3 ? Verdict::Satisfied : Verdict::Open;
    }
    if (s.d == kAllWild) return Verdict::Open;
    for (int m = s.n; m <= 5; ++m)
        if (finalRun(s, m, pays) == top) return Verdict::Open;
    return Verdict::Impossible;
}

// A line's next state for every state and cell, and the judge's verdict on every
// state for every number of reels still to come, looked up instead of worked out.
class LineTables {
public:
    template <class Judge>
    explicit LineTables(Judge judge)
        : next_(LineState::kStates * SymbolCode::kCount), verdict_(6 * LineState::kStates, Verdict::Impossible) {
        for (int bits = 0; bits < LineState::kStates; ++bits) {
            const LineState s = LineState::unpacked(static_cast<uint16_t>(bits));
            // Codes past the symbols' own are never a line's candidate.
            if (s.d >= SymbolCode::kCount && s.d != kAllWild) continue;
            for (int left = 0; left <= 5; ++left) verdict_[left * LineState::kStates + bits] = judge(s, left);
            for (int cell = 0; cell < SymbolCode::kCount; ++cell) {
                LineState t = s;
                // Counts stay below 8; a state past five cells is never reached.
                if (t.n < 5 && t.b < 5) t.advance(static_cast<uint8_t>(cell));
                next_[bits * SymbolCode::kCount + cell] = t.packed();
            }
        }
    }
    uint16_t next(uint32_t state, uint8_t cell) const { return next_[state * SymbolCode::kCount + cell]; }
    Verdict verdict(uint32_t state, int left) const { return verdict_[left * LineState::kStates + state]; }

private:
    std::vector<uint16_t> next_;
    std::vector<Verdict> verdict_;
};

// The chance that at least one line satisfies `judge`, reel by reel: every state of
// the lines not yet decided is carried with its chance; a state where some line is
// satisfied adds its chance to the answer, and lines that can no longer be satisfied
// are dropped.
template <class Judge>
double chanceSomeLine(const MachineConfig& config, const std::array<std::vector<FirstDropOdds::Column>, 5>& columns,
                      Judge judge) {
    const LineTables tables(judge);
    // Each undecided line as its number in the top byte over its packed state.
    using Lines = std::vector<uint32_t>;
    auto keyOf = [](const Lines& lines) {
        return std::string(reinterpret_cast<const char*>(lines.data()), lines.size() * sizeof(uint32_t));
    };
    auto linesOf = [](const std::string& key) {
        Lines lines(key.size() / sizeof(uint32_t));
        std::memcpy(lines.data(), key.data(), key.size());
        return lines;
    };
    Lines start;
    for (int line = 0; line < config.numOfLines; ++line)
        start.push_back(static_cast<uint32_t>(line) << 24 | LineState().packed());
    std::unordered_map<std::string, double> states{{keyOf(start), 1.0}};
    double satisfied = 0;
    Lines next;
    for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
        const int left = MachineConfig::kReels - 1 - reel;
        uint32_t codesOnReel = 0;
        for (const FirstDropOdds::Column& column : columns[reel])
            for (uint8_t code : column.rows) codesOnReel |= 1u << code;
        // The chance that no row shows a code of its set, by the three sets.
        std::unordered_map<uint64_t, double> noMatch;
        auto chanceOfNoMatch = [&](const std::array<uint32_t, 3>& sets) {
            const uint64_t key = uint64_t{sets[0]} | uint64_t{sets[1]} << 20 | uint64_t{sets[2]} << 40;
            auto found = noMatch.find(key);
            if (found != noMatch.end()) return found->second;
            double none = 0;
            for (const FirstDropOdds::Column& column : columns[reel])
                if (!(sets[0] >> column.rows[0] & 1u) && !(sets[1] >> column.rows[1] & 1u) &&
                    !(sets[2] >> column.rows[2] & 1u))
                    none += column.chance;
            noMatch.emplace(key, none);
            return none;
        };
        std::unordered_map<std::string, double> after;
        for (const auto& [key, chance] : states) {
            const Lines lines = linesOf(key);
            // Most states are settled by this reel alone: every line is satisfied by some
            // codes in its cell and ruled out by all others. Some line is satisfied then
            // unless no row shows a code that satisfies a line through it.
            std::array<uint32_t, 3> satisfying{};
            bool settled = true;
            for (uint32_t entry : lines) {
                const uint32_t line = entry >> 24;
                const int row = config.lineRows[line][reel];
                for (uint32_t codes = codesOnReel; codes && settled; codes &= codes - 1) {
                    const auto code = static_cast<uint8_t>(__builtin_ctz(codes));
                    const Verdict verdict = tables.verdict(tables.next(entry & 0xFFFFu, code), left);
                    if (verdict == Verdict::Open) settled = false;
                    if (verdict == Verdict::Satisfied) satisfying[static_cast<size_t>(row)] |= 1u << code;
                }
                if (!settled) break;
            }
            if (settled) {
                satisfied += chance * (1 - chanceOfNoMatch(satisfying));
                continue;
            }
            // Lines that share a state and a row on this reel fare alike: each such pair
            // is worked out once a column.
            struct Pair {
                uint16_t state;
                uint8_t row;
            };
            std::vector<Pair> pairs;
            std::vector<uint8_t> pairOf(lines.size());
            for (size_t i = 0; i < lines.size(); ++i) {
                const Pair pair{static_cast<uint16_t>(lines[i] & 0xFFFFu),
                                static_cast<uint8_t>(config.lineRows[lines[i] >> 24][reel])};
                size_t at = 0;
                while (at < pairs.size() && (pairs[at].state != pair.state || pairs[at].row != pair.row)) ++at;
                if (at == pairs.size()) pairs.push_back(pair);
                pairOf[i] = static_cast<uint8_t>(at);
            }
            std::vector<uint16_t> pairNext(pairs.size());
            std::vector<Verdict> pairVerdict(pairs.size());
            for (const FirstDropOdds::Column& column : columns[reel]) {
                bool done = false;
                for (size_t at = 0; at < pairs.size() && !done; ++at) {
                    pairNext[at] = tables.next(pairs[at].state, column.rows[pairs[at].row]);
                    pairVerdict[at] = tables.verdict(pairNext[at], left);
                    done = pairVerdict[at] == Verdict::Satisfied;
                }
                if (done) {
                    satisfied += chance * column.chance;
                    continue;
                }
                next.clear();
                for (size_t i = 0; i < lines.size(); ++i)
                    if (pairVerdict[pairOf[i]] == Verdict::Open)
                        next.push_back((lines[i] & 0xFF000000u) | pairNext[pairOf[i]]);
                if (!next.empty()) after[keyOf(next)] += chance * column.chance;
            }
        }
        states = std::move(after);
    }
    return satisfied;
}

// The expected pay of one line by paying symbol, following the line's state cell by
// cell while its run goes on. Once the run ends its pay is settled, unless the cells
// still to come bring its bonus symbols to three (a bonus line pays no coins).
void addLinePays(const MachineConfig& config, int line,
                 const std::array<std::array<std::array<double, SymbolCode::kCount>, 3>, 5>& cellOdds,
                 FirstDropFigures& out) {
    const PayTable& pays = config.payTable;
    // fewBonus[k][b]: the chance that reels k to 5 add fewer than 3 - b bonus symbols.
    std::array<std::array<double, 4>, 6> fewBonus{};
    for (int b = 0; b < 4; ++b) fewBonus[5][b] = b < 3 ? 1 : 0;
    for (int reel = 4; reel >= 0; --reel) {
        const double bonus = cellOdds[reel][config.lineRows[line][reel]][SymbolCode::Bonus];
        for (int b = 0; b < 4; ++b)
            fewBonus[reel][b] = (1 - bonus) * fewBonus[reel + 1][b] + bonus * fewBonus[reel + 1][std::min(b + 1, 3)];
    }
    auto settle = [&](const LineState& s, int nextReel, double chance) {
        const std::pair<int, int> run = finalRun(s, s.n, pays);
        const double pay = payOf(run, pays) * chance * fewBonus[nextReel][std::min<int>(s.b, 3)];
        if (pay <= 0) return;
        out.linePay[line] += pay;
        out.symbolPay[static_cast<size_t>(run.first)] += pay;
    };
    auto walk = [&](auto&& self, int reel, const LineState& s, double chance) -> void {
        if (s.ended || reel == MachineConfig::kReels) {
            settle(s, reel, chance);
            return;
        }
        const auto& odds = cellOdds[reel][config.lineRows[line][reel]];
        for (int code = 0; code < SymbolCode::kCount; ++code) {
            if (odds[code] <= 0) continue;
            LineState t = s;
            t.advance(static_cast<uint8_t>(code));
            self(self, reel + 1, t, chance * odds[code]);
        }
    };
    walk(walk, 0, LineState(), 1.0);
}

}  // namespace

std::vector<FirstDropOdds::Column> FirstDropOdds::columnsOf(const std::vector<int>& strip) {
    const size_t n = strip.size();
    std::map<std::array<uint8_t, 3>, double> counts;
    double total = 0;
    for (size_t a = 1; a < n; ++a) {
        for (size_t b = 0; b < n; ++b) {
            if (b == 1 || b == a) continue;
            for (size_t c = 0; c < n; ++c) {
                if (c == 2 || c == a || c == b) continue;
                // With more than three entries the first three steps of a cycle close no
                // loop among the first three cells; with three they are the whole cycle.
                if (n > 3) {
                    const bool loop = (a == 1 && b == 0) || (a == 2 && c == 0) || (b == 2 && c == 1) ||
                                      (a == 1 && b == 2 && c == 0) || (a == 2 && b == 0 && c == 1);
                    if (loop) continue;
                }
                const std::array<uint8_t, 3> rows{SymbolCode::of(strip[c]), SymbolCode::of(strip[b]),
                                                  SymbolCode::of(strip[a])};
                counts[rows] += 1;
                total += 1;
            }
        }
    }
    std::vector<Column> columns;
    for (const auto& [rows, count] : counts) columns.push_back({rows, count / total});
    return columns;
}

FirstDropFigures FirstDropOdds::compute(const MachineConfig& config) {
    FirstDropFigures out;
    std::array<std::vector<Column>, 5> columns;
    std::array<std::array<std::array<double, SymbolCode::kCount>, 3>, 5> cellOdds{};
    for (int reel = 0; reel < MachineConfig::kReels; ++reel) {
        columns[reel] = columnsOf(config.strips[reel]);
        for (const Column& column : columns[reel])
            for (int row = 0; row < 3; ++row) cellOdds[reel][row][column.rows[row]] += column.chance;
    }
    for (int line = 0; line < config.numOfLines; ++line) {
        addLinePays(config, line, cellOdds, out);
        out.totalPay += out.linePay[line];
    }

    const PayTable& pays = config.payTable;
    out.hitFrequency =
        chanceSomeLine(config, columns, [&](const LineState& s, int left) { return judgeCoins(s, left, pays); });

    const PayTable::Award award = pays.topAward();
    out.topAwardPay = award.pay;
    out.topAwardSymbol = award.count > 0 ? SymbolCode::idOf(award.code) : -1;
    out.topAwardCount = award.count;
    if (out.topAwardCount > 0) {
        const std::pair<int, int> top{SymbolCode::of(out.topAwardSymbol), out.topAwardCount};
        out.topAwardChance = chanceSomeLine(
            config, columns, [&](const LineState& s, int left) { return judgeTopAward(s, left, pays, top); });
    }
    return out;
}
