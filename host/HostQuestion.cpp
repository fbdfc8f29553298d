/*
 * Puts a yes-or-no question on screen by trying three ways in turn: the game's own dialog, a layer
 * of text buttons, then SDL's message box. Each way returns false when it could not ask, which
 * moves ask() on to the next; when all fail the answer is no. The first two return while the
 * question is still showing and the answer arrives later, whereas the message box blocks and gives
 * its result through a bool. All routes end in one shared wrapped callback, so the first answer
 * counts and later ones do nothing.
 */
#include "host/HostQuestion.h"

#include <SDL.h>

#include <memory>

#include "Classes/ui/ButtonCallback.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/NoTouchLayer.h"
#include "Classes/ui/TipsLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemLabel.h"
#include "engine/scene/Scene.h"

namespace host {
namespace {

// The answer runs once, whichever way the question ends.
std::function<void(bool)> once(const HostQuestion::Answer& answer) {
    // Copying a std::function copies what it captured, and both buttons and the watcher hold
    // copies of the reply. The shared pointer gives all of them one pending answer to use up.
    auto pending = std::make_shared<HostQuestion::Answer>(answer);
    return [pending](bool yes) {
        if (!*pending) return;
        // Taken out and cleared before the call, because the answer may itself replace the scene
        // and so bring a second reply in while this one is still running.
        HostQuestion::Answer run = std::move(*pending);
        *pending = nullptr;
        run(yes);
    };
}

// The name goes on the menu's first child, the item that is pressed, and not on the menu around
// it. A null or empty menu is left alone.
void nameButton(DialogMenu* menu, const std::string& name) {
    if (menu && !menu->getChildren().empty()) menu->getChildren().front()->setName(name);
}

// Rides on a question's dialog: a dialog that leaves the screen unanswered (its scene
// was replaced under it) answers no, so whoever asked is never left waiting.
class UnansweredIsNo : public engine::Node {
public:
    static UnansweredIsNo* create(HostQuestion::Answer answer) {
        auto* watcher = engine::autoreleased(new UnansweredIsNo());
        watcher->answer_ = std::move(answer);
        return watcher;
    }
    // Also runs when an answered dialog is taken down; the no given then is dropped, since the
    // shared reply is already used up.
    void onExit() override {
        if (HostQuestion::Answer answer = std::move(answer_)) answer(false);
    }

private:
    UnansweredIsNo() = default;
    HostQuestion::Answer answer_;
};

}  // namespace

// The answer may run before this returns: the system box and the final no both reply on the spot,
// so a caller must have its state ready first.
void HostQuestion::ask(const Question& question, Answer answer, bool systemBoxAllowed) {
    const Answer reply = once(answer);
    if (askWithGameDialog(question, reply)) return;
    engine::log("HostQuestion: the game's dialog for \"%s\" cannot be built; asking with text buttons",
                question.title.c_str());
    if (askWithTextButtons(question, reply)) return;
    bool yes = false;
    if (systemBoxAllowed && askWithSystemBox(question, yes)) {
        reply(yes);
        return;
    }
    engine::log("HostQuestion: \"%s\" could not be asked; the answer is no", question.message.c_str());
    reply(false);
}

bool HostQuestion::askWithGameDialog(const Question& question, const Answer& answer) {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene) return false;
    TipsLayer* dialog = TipsLayer::make(TipsCancel, TipsNone, question.yesButton);
    // Checked before anything is added to the scene, so a false here leaves nothing on screen for
    // the text-button version to compete with.
    if (!dialog || !dialog->getLeftButton() || !dialog->getRightButton()) return false;
    dialog->setName(question.name);
    dialog->setTitle(question.title);
    dialog->setTips(question.message);
    nameButton(dialog->getLeftButton(), question.name + "No");
    nameButton(dialog->getRightButton(), question.name + "Yes");
    // The dialog owns its callbacks; they answer, then take it off the screen.
    dialog->setLBtCallback(ButtonCallback::createUnretained([dialog, answer] {
        answer(false);
        dialog->setAllCallbackNULL();
        dialog->shutOff();
    }));
    dialog->setRBtCallback(ButtonCallback::createUnretained([dialog, answer] {
        // The answer has to come before shutOff: if the dialog left the scene first, the watcher's
        // no would be the one that counts and a yes would be lost.
        answer(true);
        dialog->setAllCallbackNULL();
        dialog->shutOff();
    }));
    dialog->addChild(UnansweredIsNo::create(answer));
    dialog->showIn(scene, kZOrder);
    return true;
}

bool HostQuestion::askWithTextButtons(const Question& question, const Answer& answer) {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene) return false;
    const engine::Size win = engine::Director::shared().getWinSize();
    NoTouchLayer* layer = NoTouchLayer::create({20, 8, 40, 230});
    if (!layer) return false;
    layer->setName(question.name);
    auto addText = [&](const std::string& text, float size, float y) {
        engine::Label* label =
            engine::Label::create(text, "Helvetica-Bold", size, {win.width * 0.7f, 0}, engine::TextHAlignment::Center);
        label->setPosition(win.width / 2, y);
        layer->addChild(label, 1);
    };
    addText(question.title, 44, win.height * 0.72f);
    addText(question.message, 28, win.height * 0.52f);
    // Shared by both buttons and the back key. As in the game dialog, the answer is given before
    // the layer goes, so the watcher cannot get in first.
    auto finish = [layer, answer](bool yes) {
        engine::AudioEngine::shared().playEffect("button.wav");
        answer(yes);
        // Removal drops the parent's reference; this one keeps the layer alive until the lambda
        // ends.
        engine::RefPtr<NoTouchLayer> self(layer);
        layer->setBackKeyAction(nullptr);
        layer->removeFromParent(true);
    };
    auto button = [&](const std::string& word, const std::string& name, float x, bool yes) {
        engine::Label* face = engine::Label::create(word, "Helvetica-Bold", 40);
        engine::MenuItemLabel* item =
            engine::MenuItemLabel::create(face, [finish, yes](engine::MenuItem*) { finish(yes); });
        item->setName(name);
        item->setPosition(0, 0);
        DialogMenu* menu = DialogMenu::create({item});
        menu->setPosition(x, win.height * 0.25f);
        layer->addChild(menu, 2);
    };
    // The two buttons sit evenly about the middle: on a design 1136 wide they are at 397.6 and
    // 738.4, each 170.4 from the centre at 568.
    button("Cancel", question.name + "No", win.width * 0.35f, false);
    button(question.yesWord, question.name + "Yes", win.width * 0.65f, true);
    layer->setBackKeyAction([finish] { finish(false); });
    layer->addChild(UnansweredIsNo::create(answer));
    scene->addChild(layer, kZOrder);
    return true;
}

// Blocks until the player closes the box. `yes` is written only when true is returned.
bool HostQuestion::askWithSystemBox(const Question& question, bool& yes) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, question.yesWord.c_str()},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = SDL_GetKeyboardFocus();  // may be none: the box then stands alone
    box.title = question.title.c_str();
    box.message = question.message.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        engine::log("HostQuestion: the system's message box failed too: %s", SDL_GetError());
        return false;
    }
    // Only the id of the yes button counts as yes; any other result, such as a box closed without
    // a button, is a no.
    yes = pressed == 1;
    return true;
}

}  // namespace host
