/*
 * Shows a short in-between screen and then replaces it with either a machine's scene or a new
 * lobby. LoadSlot and LoadHome both go through scene(), which builds the layer with a direction
 * flag. That flag later picks the report sent in onEnter and the branch taken in goOn. The maker
 * of machine scenes is one function shared by all loading screens, so it has to be installed
 * before a wait towards a machine runs out.
 */
#include "Classes/lobby/LoadingLayer.h"

#include "Classes/content/CommonUtility.h"
#include "Classes/core/Game.h"
#include "Classes/lobby/HomeLayer.h"
#include "bridge/StoreController.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"

namespace {
// Created on first use, so it can be installed at any point of start-up. Until then it is an empty
// function, which goOn tests as false.
LoadingLayer::SlotSceneMaker& slotSceneMaker() {
    static LoadingLayer::SlotSceneMaker maker;
    return maker;
}
const char* const kGoOnKey = "LoadingLayer::goOn";
}  // namespace

void LoadingLayer::setSlotSceneMaker(SlotSceneMaker maker) {
    slotSceneMaker() = std::move(maker);
}

LoadingLayer::LoadingLayer(int slotID, int playType, bool towardsMachine)
    : slotID_(slotID), playType_(playType), towardsMachine_(towardsMachine) {}

// Drops the full-screen picture from the texture cache with the layer; the next loading screen
// reads it from disk again.
LoadingLayer::~LoadingLayer() {
    engine::TextureCache::shared().removeTextureForKey("LoadingBg.jpg");
}

engine::Scene* LoadingLayer::scene(int slotID, int playType, bool towardsMachine) {
    engine::Scene* scene = engine::Scene::create();
    auto* layer = engine::autoreleased(new LoadingLayer(slotID, playType, towardsMachine));
    layer->buildUI();
    scene->addChild(layer);
    return scene;
}

void LoadingLayer::LoadSlot(int slotID, int playType) {
    Game::sharedGame()->setCurHomeLayer(nullptr);
    engine::Director::shared().replaceScene(scene(slotID, playType, true), 0.2f);
}

// The play type is passed as 0 because goOn does not read it on the way back.
void LoadingLayer::LoadHome(int slotID) {
    engine::Director::shared().replaceScene(scene(slotID, 0, false), 0.15f);
}

void LoadingLayer::buildUI() {
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    setContentSize(visible);
    engine::Sprite* background = engine::Sprite::create("LoadingBg.jpg");
    if (!background) background = engine::Sprite::create("LoadingBg.png");
    if (background) {
        background->setName("loadingBackground");
        background->setPosition(visible.width / 2, visible.height / 2);
        addChild(background, 0);
    } else {
        engine::log("LoadingLayer::buildUI no picture LoadingBg.jpg");
    }
    if (engine::Sprite* icon = engine::Sprite::create(slotFilePath("SlotLoadingIcon.png", slotID_))) {
        icon->setName("loadingIcon");
        icon->setPosition(visible.width / 2, visible.height / 2);
        addChild(icon, 1);
    } else {
        engine::log("LoadingLayer::buildUI machine %d has no loading icon", slotID_);
    }
}

void LoadingLayer::onEnter() {
    engine::Layer::onEnter();
    // Entering again while the wait is pending neither reports to the host twice nor restarts the
    // 0.4 s.
    if (isScheduled(kGoOnKey)) return;
    StoreController::easyJavaCall(towardsMachine_ ? "on_single_slot_enter" : "on_single_slot_backhome");
    scheduleOnce([this](float) { goOn(); }, kWaitSeconds, kGoOnKey);
}

void LoadingLayer::goOn() {
    unscheduleAllCallbacks();
    engine::Director& director = engine::Director::shared();
    if (towardsMachine_) {
        // Must come before the fallback below: HomeLayer::scene() registers its lobby as the
        // current one, and clearing afterwards would lose it.
        Game::sharedGame()->setCurHomeLayer(nullptr);
        engine::Scene* next = slotSceneMaker() ? slotSceneMaker()(playType_, slotID_) : nullptr;
        if (!next) {
            engine::log("LoadingLayer::goOn machine %d could not be opened; back to the lobby", slotID_);
            next = HomeLayer::scene();
        }
        director.replaceScene(next, 0.3f);
        return;
    }
    // Making the scene also makes its lobby current, so the lookup on the next line finds the new
    // screen. The machine to scroll to is set before the scene is shown, since the carousel uses
    // it at that moment.
    engine::Scene* next = HomeLayer::scene();
    HomeLayer* home = dynamic_cast<HomeLayer*>(Game::sharedGame()->getCurHomeLayer());
    if (home) {
        home->setSlotIdToShow(slotID_);
        // The offer comes a second after the lobby appears; the action dies with it.
        home->runAction(engine::Sequence::create({engine::DelayTime::create(1.0f), engine::CallFunc::create([home] {
                                                      home->showNewbiePackOrPromotion();
                                                  })}));
    }
    director.replaceScene(next, 0.3f);
}
