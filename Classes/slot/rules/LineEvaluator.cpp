/*
 * Turns five symbol ids into codes and hands them to the inline rule.
 */
#include "Classes/slot/rules/LineEvaluator.h"

LineOutcome LineEvaluator::evaluate(const int ids[5], const PayTable& payTable) {
    uint8_t codes[5];
    for (int k = 0; k < 5; ++k) codes[k] = SymbolCode::of(ids[k]);
    return evaluateCodes(codes, payTable);
}
