#pragma once
// One payline of an evaluated grid: the symbol it pays, the length of its run (or its
// bonus count on a bonus line), its pay in bets per line, its five symbols, and the
// drawn line the win presentation blinks.
#include "Classes/slot/Symbol.h"
#include "Classes/slot/rules/LineEvaluator.h"
#include "Classes/slot/rules/SlotEnums.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/scene/Sprite.h"

class SpinResult;

class LineResult : public engine::Ref {
public:
    // Evaluates the line of `symbols` (reel 1 to 5); nullptr unless it holds five symbols.
    static LineResult* makeWithSymbolArray(engine::Array* symbols, int lineID, SpinResult* spinResult);
    ~LineResult() override;

    virtual int getlineID() const { return lineID_; }
    virtual void setlineID(int id) { lineID_ = id; }
    virtual float getwinCoins() const { return winCoins_; }
    virtual void setwinCoins(float coins) { winCoins_ = coins; }
    virtual int getwinSymbolID() const { return winSymbolID_; }
    virtual void setwinSymbolID(int id) { winSymbolID_ = id; }
    virtual int getnumOfWinSymbol() const { return numOfWinSymbol_; }
    virtual void setnumOfWinSymbol(int n) { numOfWinSymbol_ = n; }
    virtual LineWinType getwinType() const { return winType_; }
    virtual void setwinType(LineWinType type) { winType_ = type; }
    virtual SpinResult* getspinResult() const { return spinResult_; }
    virtual void setspinResult(SpinResult* result) { spinResult_ = result; }
    virtual engine::Array* getsymbolsArray() const { return symbols_.get(); }
    virtual void setsymbolsArray(engine::Array* symbols) { symbols_ = symbols; }
    virtual engine::Sprite* getlineSprite() const { return lineSprite_.get(); }
    virtual void setlineSprite(engine::Sprite* sprite) { lineSprite_ = sprite; }

    // The bonus symbols anywhere on the line.
    engine::Array* getBonusSymbols() const { return bonusSymbols_.get(); }
    // Blinks the drawn line `times` times over `duration` seconds (when it is drawn).
    void showLineBlink(float duration, int times);

private:
    LineResult() = default;
    bool initWithSymbolArray(engine::Array* symbols, int lineID, SpinResult* spinResult);

    int lineID_ = 0;
    float winCoins_ = 0;
    int winSymbolID_ = -1;
    int numOfWinSymbol_ = 0;
    LineWinType winType_ = LineWinNone;
    SpinResult* spinResult_ = nullptr;
    engine::RefPtr<engine::Array> symbols_;
    engine::RefPtr<engine::Sprite> lineSprite_;
    engine::RefPtr<engine::Array> bonusSymbols_;
};
