#pragma once
// The lobby's settings: music and sound effects on or off (kept across starts), the
// support e-mail, and invitations by e-mail or text message, the first of which pays
// 500 coins.
//
// Node names: "settingBackground", "settingClose", "settingMusic" (tag 801),
// "settingSound" (tag 802), "settingSupport", "settingInviteText" (tag 19120),
// "settingInviteSms", "settingInviteEmail".
#include "Classes/ui/NoTouchLayer.h"

namespace engine {
class Label;
class MenuItemToggle;
class Sprite;
}  // namespace engine

class SettingLayer : public NoTouchLayer {
public:
    static constexpr int kMusicTag = 801;
    static constexpr int kSoundTag = 802;
    static constexpr int kInviteTextTag = 19120;
    static constexpr int kInviteCoins = 500;

    // nullptr when its pictures are missing.
    static SettingLayer* make();
    const char* getTypeName() const override { return "SettingLayer"; }

    void closeView(engine::Ref* sender);
    void switchValueChanged(engine::Ref* toggle);
    void sendSupportEmail(engine::Ref* sender);
    void inviteByEmail(engine::Ref* sender);
    void inviteByText(engine::Ref* sender);

    engine::MenuItemToggle* getMusicToggle() const { return music_; }
    engine::MenuItemToggle* getSoundToggle() const { return sound_; }
    engine::Label* getInviteLabel() const { return invite_; }

    void onEnter() override;

private:
    SettingLayer();
    bool buildUI();
    void awardInvitation();
    void refreshInviteText();

    engine::Sprite* dialog_ = nullptr;  // children: kept by the scene graph
    engine::MenuItemToggle* music_ = nullptr;
    engine::MenuItemToggle* sound_ = nullptr;
    engine::Label* invite_ = nullptr;
};
