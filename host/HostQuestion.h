#pragma once
// A yes-or-no question the desktop host puts to the player (buy this pack? quit?) in the
// game's own message dialog over the running scene, so it looks like the rest of the
// game and needs nothing of the system's. The question is answered once, later, by the
// player: yes (the right button, or Enter), no (Cancel, or the back key, which presses
// Cancel). A question that leaves the screen unanswered (its scene replaced) is a no.
//
// Fallbacks: where the game's dialog cannot be built (its pictures are missing) the same
// question is drawn with plain text buttons; only with no scene to draw on at all is the
// system's message box asked (never headless: there the answer is no).
//
// Node names: the dialog is named after the question ("storeQuestion", "quitQuestion"),
// its buttons that name with "Yes" and "No" ("storeQuestionYes", "storeQuestionNo").
#include <functional>
#include <string>

#include "Classes/ui/TipsType.h"

namespace host {

class HostQuestion {
public:
    // Over everything the game draws, under the desktop's advert overlays.
    static constexpr int kZOrder = 2147483647 - 2;

    struct Question {
        std::string name;  // the dialog's node name
        std::string title;
        std::string message;
        TipsType yesButton;   // TipsBuy or TipsQuit
        std::string yesWord;  // the same as a word: "Buy", "Quit"
    };
    using Answer = std::function<void(bool yes)>;

    // Puts the question; `answer` runs once with the player's choice (at once with no,
    // logged, when it cannot be put at all). `systemBoxAllowed`: false when headless.
    static void ask(const Question& question, Answer answer, bool systemBoxAllowed);

private:
    static bool askWithGameDialog(const Question& question, const Answer& answer);
    static bool askWithTextButtons(const Question& question, const Answer& answer);
    static bool askWithSystemBox(const Question& question, bool& yes);
};

}  // namespace host
