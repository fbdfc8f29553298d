#include "Classes/lobby/SettingLayer.h"

#include <string>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/UtilityTools.h"
#include "bridge/StoreController.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemLabel.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kFont = "Arial";
constexpr const char* kMusic = "GameHallMusic.mp3";
constexpr const char* kUnclaimedInvite = "Invite friends to get 500 FREE COINS";
constexpr const char* kClaimedInvite = "Invite friends";
const engine::Color3B kGold{255, 214, 92};

void pressSound() {
    engine::AudioEngine::shared().playEffect("button.wav");
}

engine::Label* text(const std::string& words, float size, const engine::Color3B& colour = engine::Color3B::white()) {
    engine::Label* label = engine::Label::create(words, kFont, size);
    label->setColor(colour);
    return label;
}

engine::MenuItemLabel* textButton(const std::string& words, engine::MenuItem::Callback callback = {}) {
    return engine::MenuItemLabel::create(text(words, 34, kGold), std::move(callback));
}

}  // namespace

SettingLayer::SettingLayer() : NoTouchLayer({0, 0, 0, 180}) {}

SettingLayer* SettingLayer::make() {
    auto* settings = engine::autoreleased(new SettingLayer());
    return settings->buildUI() ? settings : nullptr;
}

bool SettingLayer::buildUI() {
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    dialog_ = engine::Sprite::createFromFrameOrFile("DialogBg.png");
    if (!dialog_) {
        engine::log("SettingLayer::buildUI no picture DialogBg.png");
        return false;
    }
    dialog_->setName("settingBackground");
    dialog_->setPosition(visible.width / 2, visible.height / 2);
    addChild(dialog_, 1);
    const engine::Size size = dialog_->getContentSize();
    const float left = 120, right = size.width - 150;
    auto place = [this](engine::Node* node, float x, float y, int z = 2) {
        node->setPosition(x, y);
        dialog_->addChild(node, z);
        return node;
    };

    engine::Label* heading = text("Settings", 44, kGold);
    heading->enableShadow({0, 0, 0, 200}, {2, -2});
    place(heading, size.width / 2, size.height - 60);

    if (DialogMenu* close = UtilityTools::createDialogButton("Close.png", this, &SettingLayer::closeView)) {
        close->getChildren().front()->setName("settingClose");
        place(close, size.width - 40, size.height - 40, 3);
    }

    ZephConfig* config = ZephConfig::sharedConfig();
    auto toggle = [&](const char* caption, const char* name, int tag, bool off, float y) {
        engine::Label* label = text(caption, 32);
        label->setAnchorPoint({0, 0.5f});
        place(label, left - 40, y);
        engine::MenuItemToggle* item = engine::MenuItemToggle::create(
            {textButton("ON"), textButton("OFF")}, [this](engine::MenuItem* sender) { switchValueChanged(sender); });
        item->setName(name);
        item->setTag(tag);
        item->setSelectedIndex(off ? 1 : 0);
        DialogMenu* menu = DialogMenu::create({item});
        item->setPosition(0, 0);
        place(menu, right, y);
        return item;
    };
    music_ = toggle("Background Music", "settingMusic", kMusicTag, config->getMusicOff(), size.height - 150);
    sound_ = toggle("Sound Effects", "settingSound", kSoundTag, config->getEffectOff(), size.height - 225);

    engine::Label* support = text("Support", 32);
    support->setAnchorPoint({0, 0.5f});
    place(support, left - 40, size.height - 300);
    engine::MenuItemLabel* email =
        textButton("Send Email", [this](engine::MenuItem* sender) { sendSupportEmail(sender); });
    email->setName("settingSupport");
    DialogMenu* supportMenu = DialogMenu::create({email});
    email->setPosition(0, 0);
    place(supportMenu, right - 40, size.height - 300);

    invite_ = text(kUnclaimedInvite, 30);
    invite_->setName("settingInviteText");
    invite_->setTag(kInviteTextTag);
    place(invite_, size.width / 2, 150);
    engine::MenuItemLabel* sms = textButton("Text", [this](engine::MenuItem* sender) { inviteByText(sender); });
    sms->setName("settingInviteSms");
    engine::MenuItemLabel* mail = textButton("Email", [this](engine::MenuItem* sender) { inviteByEmail(sender); });
    mail->setName("settingInviteEmail");
    DialogMenu* inviteMenu = DialogMenu::create({sms, mail});
    sms->setPosition(-110, 0);
    mail->setPosition(110, 0);
    place(inviteMenu, size.width / 2, 85);
    refreshInviteText();
    return true;
}

void SettingLayer::onEnter() {
    NoTouchLayer::onEnter();
    refreshInviteText();
}

void SettingLayer::refreshInviteText() {
    if (invite_)
        invite_->setString(ZephConfig::sharedConfig()->getInviteAwardClaimed() ? kClaimedInvite : kUnclaimedInvite);
}

void SettingLayer::closeView(engine::Ref*) {
    pressSound();
    engine::RefPtr<SettingLayer> self(this);
    removeFromParent();
}

void SettingLayer::switchValueChanged(engine::Ref* sender) {
    pressSound();
    auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sender);
    if (!toggle) return;
    ZephConfig* config = ZephConfig::sharedConfig();
    const bool off = toggle->getSelectedIndex() == 1;
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    if (toggle->getTag() == kSoundTag) {
        config->setEffectOff(off);
        audio.setEffectsVolume(off ? 0.0f : 1.0f);
    } else if (toggle->getTag() == kMusicTag) {
        config->setMusicOff(off);
        if (off)
            audio.stopBackgroundMusic();
        else
            audio.playBackgroundMusic(kMusic, true);
    }
    config->saveState();
}

void SettingLayer::sendSupportEmail(engine::Ref*) {
    pressSound();
    StoreController::easyJavaCall("sendsupportemail");
}

void SettingLayer::inviteByEmail(engine::Ref*) {
    pressSound();
    StoreController::easyJavaCall("sendinviteemail");
    awardInvitation();
}

void SettingLayer::inviteByText(engine::Ref*) {
    pressSound();
    StoreController::easyJavaCall("sendinvitesms");
    awardInvitation();
}

void SettingLayer::awardInvitation() {
    ZephConfig* config = ZephConfig::sharedConfig();
    if (config->getInviteAwardClaimed()) return;
    config->setInviteAwardClaimed(true);
    config->saveState();
    Game* game = Game::sharedGame();
    if (User* user = game->getUser()) user->earnCoins(kInviteCoins);
    game->save();
    game->refreshUserLabel();
    refreshInviteText();
}
