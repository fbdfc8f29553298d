/*
 * Turns the five symbols of a payline into a stored verdict: their ids go to LineEvaluator with
 * the machine's pay table, and the outcome is copied into the fields the getters return. The
 * factory deletes a line whose init fails, so callers get a complete line or nullptr. The drawn
 * sprite is set later from outside; until then blinking does nothing.
 */
#include "Classes/slot/LineResult.h"

#include "Classes/slot/Slot.h"
#include "Classes/slot/SpinResult.h"
#include "engine/core/Log.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

LineResult* LineResult::makeWithSymbolArray(engine::Array* symbols, int lineID, SpinResult* spinResult) {
    auto* line = new LineResult();
    if (!line->initWithSymbolArray(symbols, lineID, spinResult)) {
        delete line;
        return nullptr;
    }
    line->autorelease();
    return line;
}

bool LineResult::initWithSymbolArray(engine::Array* symbols, int lineID, SpinResult* spinResult) {
    if (!symbols || symbols->count() != 5 || !spinResult || !spinResult->getslot()) {
        engine::log("LineResult::initWithSymbolArray line %d needs five symbols and a machine", lineID);
        return false;
    }
    lineID_ = lineID;
    spinResult_ = spinResult;
    symbols_ = symbols;
    bonusSymbols_ = engine::Array::create();
    int ids[5];
    for (size_t reel = 0; reel < 5; ++reel) {
        const auto* symbol = symbols->at<Symbol>(reel);
        // An empty cell becomes id -1, so the evaluator still gets five entries in reel order.
        ids[reel] = symbol ? symbol->getID() : -1;
    }
    const LineOutcome out = LineEvaluator::evaluate(ids, spinResult->getslot()->getMachineConfig().payTable);
    // Bit 0 stands for reel 1: a mask of 0b10100 picks the symbols of reels 3 and 5.
    for (size_t reel = 0; reel < 5; ++reel)
        if (out.bonusMask & (1u << reel)) bonusSymbols_->addObject(symbols->objectAtIndex(reel));
    winCoins_ = static_cast<float>(out.winCoins);
    winSymbolID_ = out.winSymbolID;
    numOfWinSymbol_ = out.numOfWinSymbol;
    winType_ = out.winType;
    return true;
}

LineResult::~LineResult() {
    if (bonusSymbols_) bonusSymbols_->removeAllObjects();
}

void LineResult::showLineBlink(float duration, int times) {
    using namespace engine;
    if (!lineSprite_) return;
    // A blink still running is cut off first, so two of them never switch the sprite's visibility
    // against each other.
    lineSprite_->stopAllActions();
    lineSprite_->setVisible(true);
    lineSprite_->runAction(Sequence::create({Blink::create(duration, times), Hide::create()}));
}
