#pragma once
// A short note of what the player was just given ("+7200 coins  +50 gems"), over
// whatever screen is showing, so a purchase, an offer or a claim never changes the
// balance without a word. It drops in, stays kShowSeconds, fades out and removes
// itself. It takes no touches and no keys.
//
// Where it stands: just under the top bar, clear of the balances it changed; while a
// pop-up is open (the shop, settings, a collection) over the top bar instead, above
// the pop-up's panel, whose tabs, titles and buttons start below it. The bar is under
// the pop-up's shade then and cannot be pressed.
//
// Node names: "grantToast" with its text "grantToastText".
#include <string>

#include "engine/scene/Node.h"

class GrantToast : public engine::Node {
public:
    static constexpr float kShowSeconds = 2.5f;
    static constexpr int kZOrder = 1000;  // over every pop-up of the screen

    // "+7200 coins", "+1 gem", "+7200 coins  +50 gems"; empty when nothing was granted.
    static std::string textFor(double coins, long long gems);
    // Shows the note on the running scene; nullptr (nothing shown) when nothing was granted
    // or no scene runs. A note still showing is replaced by the new one.
    static GrantToast* show(double coins, long long gems);
    static GrantToast* showIn(engine::Node* parent, double coins, long long gems);
    const char* getTypeName() const override { return "GrantToast"; }
};
