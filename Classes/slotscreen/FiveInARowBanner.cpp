/*
 * Builds a layer of pictures once and slides it across a screen on request. build() hangs the
 * shine and the word on the layer and the lights on the word, so the lights are placed by shares
 * of the word's size and travel with it; show() then moves just the layer. The caller has to hold
 * a reference between showings, because build() returns an autoreleased object and a pass ends by
 * taking the banner off the screen.
 */
#include "Classes/slotscreen/FiveInARowBanner.h"

#include "engine/scene/Autorelease.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

// A missing picture gives an empty sprite, so build() can place and animate the result without
// null checks.
Sprite* picture(const char* name) {
    Sprite* sprite = Sprite::createFromFrameOrFile(name);
    return sprite ? sprite : Sprite::create();
}

// Fades in and out forever.
Action* glow(float in, float out) {
    return RepeatForever::create(Sequence::create({FadeIn::create(in), FadeOut::create(out)}));
}

}  // namespace

FiveInARowBanner::FiveInARowBanner() : LayerColor(Color4B(255, 255, 255, 255), Director::shared().getWinSize()) {}

void FiveInARowBanner::draw(Renderer&, const DrawState&) {
    // Fully transparent: only the pictures on it show.
}

FiveInARowBanner* FiveInARowBanner::build() {
    const Size win = Director::shared().getWinSize();
    FiveInARowBanner* banner = autoreleased(new FiveInARowBanner());
    banner->setName("fiveInARow");
    Sprite* shine = picture("FIAR_Shine.png");
    shine->setPosition(0.7f * win.width, 0.5f * win.height);
    shine->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
    banner->addChild(shine);

    Sprite* word = picture("FIAR_Word.png");
    word->setPosition(win.width / 2, win.height / 2);
    banner->addChild(word, 1);
    const Size w = word->getContentSize();
    // A row holds x share, y share, fade-in seconds and fade-out seconds: on a word 400 wide and
    // 200 high the first spot sits at (80, 160).
    const float spots[3][4] = {{0.2f, 0.8f, 0.5f, 0.5f}, {0.5f, 0.15f, 0.2f, 0.5f}, {0.85f, 0.75f, 0.2f, 0.2f}};
    for (const auto& spot : spots) {
        Sprite* light = picture("LightSpot.png");
        light->setPosition(spot[0] * w.width, spot[1] * w.height);
        light->runAction(glow(spot[2], spot[3]));
        word->addChild(light, 2);
    }
    Sprite* mainLine = picture("MainLightLine.png");
    mainLine->setPosition(0.705f * w.width, 0.3f * w.height);
    word->addChild(mainLine, 1);
    Sprite* moving = picture("MovingLightSpot.png");
    moving->setPosition(0.442f * w.width, 0.3f * w.height);
    // Place jumps back to the left end before each 0.8 s run, so the light runs one way and does
    // not slide back.
    moving->runAction(
        RepeatForever::create(Sequence::create({Place::create({0.442f * w.width, 0.3f * w.height}),
                                                MoveTo::create(0.8f, {0.968f * w.width, 0.3f * w.height})})));
    word->addChild(moving, 2);
    Sprite* line = picture("LightLine.png");
    line->setPosition(0.5f * w.width, 0.5f * w.height);
    line->runAction(glow(0.5f, 0.5f));
    word->addChild(line, 1);
    Sprite* last = picture("LightSpot.png");
    last->setPosition(0.1f * w.width, 0.3f * w.height);
    last->runAction(glow(0.2f, 0.2f));
    word->addChild(last, 2);
    return banner;
}

void FiveInARowBanner::show(LayerColor* banner, Node* screen) {
    if (!banner || !screen) return;
    const float width = banner->getContentSize().width;
    // A call during a pass starts it over. The old sequence has to stop first, or its RemoveSelf
    // would take the banner away in the middle of the new pass.
    banner->stopAllActions();
    banner->removeFromParent(false);
    banner->setPosition(-width, 0);
    screen->addChild(banner, kDrawOrder);
    // 0.5 s wait, 0.5 s in, 1.5 s hold and 0.5 s out make up the 3 s of kPassSeconds, so change
    // both together.
    banner->runAction(Sequence::create({DelayTime::create(0.5f), EaseBackOut::create(MoveTo::create(0.5f, {0, 0})),
                                        DelayTime::create(1.5f), EaseBackIn::create(MoveTo::create(0.5f, {width, 0})),
                                        RemoveSelf::create(false)}));
}
