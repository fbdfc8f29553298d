#pragma once
// The keyboard's rule for the whole game: the keys reach the topmost pop-up first.
//
// "Topmost" is by drawing order in the running scene: the last-drawn visible node that
// is a DialogKeyHandler (a NoTouchLayer pop-up, the leaderboard, the pay table, the
// desktop's advert overlays) is asked first. The back key then goes down the pop-ups
// until one takes it; only with none taking it does every keypad delegate hear it
// (keyBackClicked), which is the screen's own back: the host's "keybackclicked". Enter,
// Space and the arrows go to the topmost pop-up alone (see DialogKeyHandler).
//
// Pop-ups install the rule when they come on screen (install() is cheap and moves the
// rule in front of the delegates registered since, so a screen's own keys, offered
// latest first, come after it).
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/KeypadDispatcher.h"

namespace engine {
class Node;
}
class DialogKeyHandler;

class DialogKeys : public engine::Ref, public engine::KeypadDelegate {
public:
    // Registers the rule with the director's keypad dispatcher as its latest delegate.
    static void install();

    // The key handlers visible under `root`, topmost first.
    static std::vector<DialogKeyHandler*> handlersOnScreen(engine::Node* root);
    // Offers the back key to the handlers of the running scene, topmost first; true when
    // one took it.
    static bool closeTopDialog();

    bool keyBackPressed() override { return closeTopDialog(); }
    bool keyPressed(engine::Key key) override;
};
