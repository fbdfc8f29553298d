/*
 * Shows a fixed page of help over a darkened screen until it is dismissed. create builds the whole
 * page through buildUI and returns nullptr if the panel or a button cannot be made. Both buttons
 * and the keys end in closeView, which takes the layer off its parent; nothing is reported back to
 * the opener. The text sits in kLines, and the layout loop depends on how that array is arranged.
 */
#include "Classes/tournament/MatchModeHelpLayer.h"

#include <string>

#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/UtilityTools.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kFont = "Arial";
// Lines come in pairs, a bulleted one and its continuation. The loop in buildUI takes the spacing
// from the position in the pair and the indent from the bullet, so text must be added two lines at
// a time.
constexpr const char* kLines[] = {
    "\u2022 You have 3 minutes to play in Lucky Mode", "to take part in the daily tournament",
    "\u2022 Your total win in Lucky Mode is your",     "score on the tournament leaderboard",
    "\u2022 Check your place on the leaderboard",      "and win a big prize every 24 hours",
    "\u2022 The more people play Lucky Mode,",         "the bigger the prize pool grows",
};

}  // namespace

MatchModeHelpLayer::MatchModeHelpLayer() : NoTouchLayer({0, 0, 0, 180}) {}

MatchModeHelpLayer* MatchModeHelpLayer::create() {
    auto* layer = new MatchModeHelpLayer();
    if (!layer->buildUI()) {
        layer->release();
        return nullptr;
    }
    return engine::autoreleased(layer);
}

bool MatchModeHelpLayer::buildUI() {
    const engine::Size win = engine::Director::shared().getWinSize();
    // A 960 x 640 container in the middle of the screen holds the dialog.
    engine::Node* container = engine::Node::create();
    container->setContentSize({960, 640});
    // On a screen 1136 wide the container starts at x = 88; on one narrower than 960 the offset is
    // negative and both sides are cut equally.
    container->setPosition((win.width - 960) / 2, (win.height - 640) / 2);
    addChild(container);

    // The dialog picture stretched (by its nine slices) to hold the eight lines.
    engine::NineSliceSprite* dialog = engine::NineSliceSprite::create("DialogBg.png");
    if (!dialog) {
        engine::log("MatchModeHelpLayer::buildUI no DialogBg.png");
        return false;
    }
    // The size is set before w and h are read, so the fractions below refer to 900 x 610 and not
    // to the picture's own size.
    dialog->setContentSize({900, 610});
    dialog->setName("helpBackground");
    dialog->setPosition(480, 320);
    container->addChild(dialog);
    const float w = dialog->getContentSize().width, h = dialog->getContentSize().height;

    engine::Label* title = engine::Label::create("Help", kFont, 70, {800, 162}, engine::TextHAlignment::Center,
                                                 engine::TextVAlignment::Center);
    title->setName("helpTitle");
    title->setColor({252, 246, 0});
    title->enableShadow({0, 0, 0, 255}, {3, -3});
    title->setPosition(0.5f * w, 0.865f * h);
    dialog->addChild(title);

    const float left = 0.07f * w;
    float y = 0.73f * h;
    int n = 0;
    for (const char* line : kLines) {
        engine::Label* text = engine::Label::create(line, kFont, 32);
        text->setName("helpLine" + std::to_string(++n));
        text->setAnchorPoint({0, 0.5f});
        // 0xE2 is the first byte of the bullet in UTF-8. Bulleted lines start at x = 63,
        // continuations at 85, under the words of the line above.
        text->setPosition(left + (line[0] == '\xe2' ? 0.0f : 22.0f), y);
        dialog->addChild(text);
        // 38 within a pair and 54 after it: the lines stand at about 445, 407, 353, 315 and so on
        // down to 131, above the OK button at about 58.
        y -= (n % 2 == 0) ? 54.0f : 38.0f;
    }

    DialogMenu* close = UtilityTools::createDialogButton("Close.png", this, &MatchModeHelpLayer::closeView);
    DialogMenu* ok = UtilityTools::createDialogButton("OK.png", this, &MatchModeHelpLayer::closeView);
    if (!close || !ok) return false;
    close->getChildren().front()->setName("helpClose");
    close->setPosition(0.955f * w, 0.925f * h);
    dialog->addChild(close);
    ok->getChildren().front()->setName("helpOK");
    ok->setPosition(0.5f * w, 0.095f * h);
    dialog->addChild(ok);
    return true;
}

bool MatchModeHelpLayer::closeByBackKey() {
    closeView(nullptr);
    return true;
}

void MatchModeHelpLayer::closeView(engine::Ref*) {
    // Leaving the parent may drop the last reference, so the layer is held until the function
    // ends.
    engine::RefPtr<MatchModeHelpLayer> keep(this);
    removeFromParent(true);
    engine::AudioEngine::shared().playEffect("button.wav");
}
