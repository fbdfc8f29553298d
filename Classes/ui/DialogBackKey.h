#pragma once
// The back key's rule for the whole game: it closes the topmost dialog first, and only
// with no dialog on screen does the screen's own back run.
//
// "Topmost" is by drawing order in the running scene: the last-drawn visible node that
// is a BackKeyHandler (a NoTouchLayer pop-up, the leaderboard, the pay table, the
// desktop's advert overlays) is asked first, then the next one down. The rule sits in
// front of every other keypad delegate (KeypadDelegate::keyBackPressed), so the host's
// "keybackclicked" is sent only when no dialog took the key.
//
// Pop-ups install the rule when they come on screen (install() is idempotent), so it is
// there whenever there is something to close.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/KeypadDispatcher.h"

namespace engine {
class Node;
}
class BackKeyHandler;

class DialogBackKey : public engine::Ref, public engine::KeypadDelegate {
public:
    // Registers the rule with the director's keypad dispatcher once.
    static void install();

    // The back-key handlers visible under `root`, topmost first.
    static std::vector<BackKeyHandler*> handlersOnScreen(engine::Node* root);
    // Offers the key to the handlers of the running scene, topmost first; true when one took it.
    static bool closeTopDialog();

    bool keyBackPressed() override { return closeTopDialog(); }
};
