#pragma once
// The lobby's settings: the music and sound-effect volumes (a slider each, 0 to 100 %,
// with an ON/OFF switch beside it; 0 % is off), kept across starts; the support e-mail;
// and invitations by e-mail or text message, the first of which pays 500 coins.
//
// Node names: "settingBackground", "settingClose", "settingMusic" (the music switch,
// tag 801), "settingSound" (the effects switch, tag 802), "settingMusicVolume" and
// "settingSoundVolume" (the sliders) with "settingMusicPercent" and
// "settingSoundPercent", "settingSupport", "settingInviteText" (tag 19120),
// "settingInviteSms", "settingInviteEmail".
#include "Classes/ui/NoTouchLayer.h"

namespace engine {
class Label;
class MenuItemToggle;
class Slider;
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
    // An ON/OFF switch: off is 0 %, on the volume the sound had (100 % if none).
    void switchValueChanged(engine::Ref* toggle);
    void sendSupportEmail(engine::Ref* sender);
    void inviteByEmail(engine::Ref* sender);
    void inviteByText(engine::Ref* sender);

    engine::MenuItemToggle* getMusicToggle() const { return music_.toggle; }
    engine::MenuItemToggle* getSoundToggle() const { return sound_.toggle; }
    engine::Slider* getMusicSlider() const { return music_.slider; }
    engine::Slider* getSoundSlider() const { return sound_.slider; }
    engine::Label* getInviteLabel() const { return invite_; }

    void onEnter() override;

private:
    // One sound's row: its slider, its percentage and its switch.
    struct VolumeRow {
        engine::Slider* slider = nullptr;
        engine::Label* percent = nullptr;
        engine::MenuItemToggle* toggle = nullptr;
    };
    SettingLayer();
    bool buildUI();
    bool buildVolumeRow(VolumeRow& row, const char* caption, const char* name, int tag, float y);
    void volumeChanged(int tag, int percent, bool final);
    void showVolume(VolumeRow& row, int percent);
    void awardInvitation();
    void refreshInviteText();

    engine::Sprite* dialog_ = nullptr;  // children: kept by the scene graph
    VolumeRow music_, sound_;
    engine::Label* invite_ = nullptr;
};
