#pragma once
// The verdict on one grid of symbols, as the machine and the win presentation read
// it: every line (LineResult), the coin lines and their sum, the bonus line, the
// scatters, and the special symbol. Built and evaluated at once; then only read.
//
// A grid evaluated at spin preparation (SpinCheckPrepare) that wins nothing may get a
// special symbol painted on one cell before it drops in.
#include "Classes/slot/LineResult.h"
#include "Classes/slot/Symbol.h"
#include "Classes/slot/rules/GridEvaluation.h"
#include "Classes/slot/rules/SlotEnums.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

class Slot;

class SpinResult : public engine::Ref {
public:
    // `grid`: five arrays (reel 1 to 5) of three symbols each, top, middle, bottom.
    // nullptr (logged) when the grid is not 5 x 3 symbols or there is no machine.
    static SpinResult* makeWithSymbolsArray(engine::Array* grid, Slot* slot, SpinResultCheckType checkType);
    ~SpinResult() override;

    virtual Slot* getslot() const { return slot_; }
    virtual void setslot(Slot* slot) { slot_ = slot; }
    virtual SlotWinType getwinType() const { return winType_; }
    virtual void setwinType(SlotWinType type) { winType_ = type; }
    virtual LineResult* getwinBonusLine() const { return winBonusLine_.get(); }
    virtual void setwinBonusLine(LineResult* line) { winBonusLine_ = line; }
    virtual float getwinCoins() const { return winCoins_; }
    virtual void setwinCoins(float coins) { winCoins_ = coins; }
    virtual bool getisWinBonus() const { return isWinBonus_; }
    virtual void setisWinBonus(bool win) { isWinBonus_ = win; }
    virtual bool getisWinScatter() const { return isWinScatter_; }
    virtual void setisWinScatter(bool win) { isWinScatter_ = win; }
    virtual bool getisWinCoins() const { return isWinCoins_; }
    virtual void setisWinCoins(bool win) { isWinCoins_ = win; }
    virtual int getnumOfScatter() const { return numOfScatter_; }
    virtual void setnumOfScatter(int n) { numOfScatter_ = n; }
    virtual engine::Array* getlinesArray() const { return lines_.get(); }
    virtual engine::Array* getscatterSymbolArray() const { return scatters_.get(); }
    virtual engine::Array* getwinCoinLineArray() const { return coinLines_.get(); }
    virtual engine::Array* getspinResultArray() const { return grid_.get(); }
    virtual SpecialWinType getspecialWinType() const { return specialWinType_; }
    virtual void setspecialWinType(SpecialWinType type) { specialWinType_ = type; }
    virtual SpinResultCheckType getcheckType() const { return checkType_; }
    virtual Symbol* getspecialWinSymbol() const { return specialWinSymbol_.get(); }
    virtual void setspecialWinSymbol(Symbol* symbol) { specialWinSymbol_ = symbol; }

    // The five symbols of a line, reel 1 to 5.
    engine::Array* getSymbolsOfLine(int lineID) const;
    // The plain verdict (cells of the winning runs, five in a row, ...).
    const GridEvaluation& evaluation() const { return evaluation_; }
    Symbol* symbolAt(int reel, int row) const;

private:
    SpinResult() = default;
    bool initWithSymbolsArray(engine::Array* grid, Slot* slot, SpinResultCheckType checkType);
    void addSpecialWin2Reel();

    Slot* slot_ = nullptr;
    SlotWinType winType_ = SlotWinNone;
    engine::RefPtr<LineResult> winBonusLine_;
    float winCoins_ = 0;
    bool isWinBonus_ = false;
    bool isWinScatter_ = false;
    bool isWinCoins_ = false;
    int numOfScatter_ = 0;
    engine::RefPtr<engine::Array> lines_;
    engine::RefPtr<engine::Array> scatters_;
    engine::RefPtr<engine::Array> coinLines_;
    engine::RefPtr<engine::Array> grid_;
    SpecialWinType specialWinType_ = SpecialWinChest;
    SpinResultCheckType checkType_ = SpinCheckLanded;
    engine::RefPtr<Symbol> specialWinSymbol_;
    GridEvaluation evaluation_;
};
