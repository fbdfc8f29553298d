/*
 * Builds the settings dialog and carries out its switches, sliders and buttons. Slider and switch
 * callbacks both end in volumeChanged, which updates SoundSettings, redraws the row through
 * showVolume and starts or stops the music. The widgets are redrawn from the stored settings
 * whenever the dialog enters, so SoundSettings holds the real state. Both invite buttons call the
 * host and then awardInvitation, which pays once, guarded by a flag in ZephConfig. Instances come
 * from make(), which gives null when a required picture is missing.
 */
#include "Classes/lobby/SettingLayer.h"

#include <cmath>
#include <string>

#include "Classes/core/Game.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/lobby/SoundSettings.h"
#include "Classes/ui/DialogMenu.h"
#include "Classes/ui/GrantToast.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "Classes/ui/UtilityTools.h"
#include "bridge/StoreController.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Autorelease.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Slider.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

constexpr const char* kFont = "AardvarkBold";
constexpr const char* kMusic = "GameHallMusic.mp3";
// The amount here is plain text, while the coins paid come from kInviteCoins; a change to one
// needs the same change to the other.
constexpr const char* kUnclaimedInvite = "Invite Friends to Get 500 FREE COINS";
constexpr const char* kClaimedInvite = "Invite Friends";
const Color3B kGold{255, 214, 92};

void pressSound() {
    AudioEngine::shared().playEffect("button.wav");
}

// The game's dialog lettering: white with a soft dark shadow.
Label* text(const std::string& words, float size, const Color3B& colour = Color3B::white()) {
    Label* label = Label::create(words, kFont, size);
    label->setColor(colour);
    label->enableShadow(Color4B(0, 0, 0, 170), Vec2(2, -2));
    return label;
}

// Gives null after logging when neither a frame nor a file has this name; the callers then give up
// building.
Sprite* picture(const char* name) {
    Sprite* sprite = Sprite::createFromFrameOrFile(name);
    if (!sprite) log("SettingLayer::buildUI no picture %s", name);
    return sprite;
}

}  // namespace

SettingLayer::SettingLayer() : NoTouchLayer({0, 0, 0, 180}) {}

// The result is autoreleased, so a caller that wants to keep the dialog must hold a reference or
// add it to a parent. After a failed build the half-made layer is left to the autorelease pool.
SettingLayer* SettingLayer::make() {
    auto* settings = autoreleased(new SettingLayer());
    return settings->buildUI() ? settings : nullptr;
}

bool SettingLayer::buildUI() {
    const Size visible = Director::shared().getVisibleSize();
    // Has to come first: the positions below are measured within this picture, and the rows and
    // buttons become its children.
    dialog_ = picture("DialogBg.png");
    if (!dialog_) return false;
    dialog_->setName("settingBackground");
    dialog_->setPosition(visible.width / 2, visible.height / 2);
    addChild(dialog_, 1);
    const Size size = dialog_->getContentSize();
    auto place = [this](Node* node, float x, float y, int z = 2) {
        node->setPosition(x, y);
        dialog_->addChild(node, z);
        return node;
    };

    ShadowLabelTTF* heading =
        ShadowLabelTTF::create("SETTINGS", kFont, 44, Color3B(255, 255, 0), Vec2(-2, 2), Color3B(0, 0, 0));
    place(heading, size.width / 2, 0.9f * size.height);
    // The one button that may be missing without failing the build. The menu's first child is the
    // button itself, so the name goes there and not on the menu.
    if (DialogMenu* close = UtilityTools::createDialogButton("Close.png", this, &SettingLayer::closeView)) {
        close->getChildren().front()->setName("settingClose");
        place(close, size.width - 20, size.height - 20, 3);
    }

    if (!buildVolumeRow(music_, "MUSIC", "settingMusic", kMusicTag, 0.74f * size.height)) return false;
    if (!buildVolumeRow(sound_, "SOUND EFFECTS", "settingSound", kSoundTag, 0.55f * size.height)) return false;

    Label* support = text("SUPPORT", 30);
    support->setAnchorPoint({0, 0.5f});
    place(support, 56, 0.37f * size.height);
    DialogMenu* email =
        UtilityTools::createDialogButton("SettingSupportButton.png", this, &SettingLayer::sendSupportEmail);
    if (!email) return false;
    email->getChildren().front()->setName("settingSupport");
    place(email, size.width - 190, 0.37f * size.height);

    invite_ = text(kUnclaimedInvite, 30, kGold);
    invite_->setName("settingInviteText");
    invite_->setTag(kInviteTextTag);
    place(invite_, size.width / 2, 0.235f * size.height);
    DialogMenu* sms = UtilityTools::createDialogButton("SettingTextButton.png", this, &SettingLayer::inviteByText);
    DialogMenu* mail = UtilityTools::createDialogButton("SettingEmailButton.png", this, &SettingLayer::inviteByEmail);
    if (!sms || !mail) return false;
    sms->getChildren().front()->setName("settingInviteSms");
    mail->getChildren().front()->setName("settingInviteEmail");
    place(sms, size.width / 2 - 115, 0.11f * size.height);
    place(mail, size.width / 2 + 115, 0.11f * size.height);
    // Replaces the unclaimed wording set above if the award has already been taken.
    refreshInviteText();
    return true;
}

// Fills one row around height y: caption and percent 30 above it, slider and switch 14 below. The
// pictures are checked together before anything is added, so a missing one leaves no partial row
// in the dialog. The tag travels with the callbacks and tells volumeChanged which sound is meant.
bool SettingLayer::buildVolumeRow(VolumeRow& row, const char* caption, const char* name, int tag, float y) {
    Sprite* track = picture("SliderTrack.png");
    Sprite* fill = picture("SliderFill.png");
    Sprite* thumb = picture("SliderThumb.png");
    Sprite* onPicture = picture("SettingOnButton.png");
    Sprite* offPicture = picture("SettingOffButton.png");
    if (!track || !fill || !thumb || !onPicture || !offPicture) return false;

    Label* label = text(caption, 30);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(56, y + 30);
    dialog_->addChild(label, 2);
    row.percent = text("100%", 28, kGold);
    row.percent->setName(std::string(name) + "Percent");
    row.percent->setAnchorPoint({1, 0.5f});
    // Right-aligned to the end of the track, which starts at x = 56. With a track 400 wide the
    // text ends at 456 and the slider's centre lies at 256.
    row.percent->setPosition(56 + track->getContentSize().width, y + 30);
    dialog_->addChild(row.percent, 2);

    // Uses the touch priority of the dialog's menus, so slider and buttons are served at the same
    // level.
    row.slider = Slider::create(track, fill, thumb, DialogMenu::kTouchPriority);
    row.slider->setName(std::string(name) + "Volume");
    row.slider->setThumbInside(true);  // at 100 % the thumb ends on the track, not half past it
    row.slider->setPosition(56 + track->getContentSize().width / 2, y - 14);
    // Runs during the drag, so the change is heard at once but not yet stored. Rounding to the
    // nearest whole step keeps a value a hair under a step from dropping to the one below.
    row.slider->setOnChange([this, tag](Slider*, float value) {
        volumeChanged(tag, static_cast<int>(std::lround(value * SoundSettings::kFull)), false);
    });
    row.slider->setOnRelease([this, tag](Slider*, float value) {
        volumeChanged(tag, static_cast<int>(std::lround(value * SoundSettings::kFull)), true);
    });
    dialog_->addChild(row.slider, 2);

    // The order of the two pictures matters: index 0 means on and index 1 means off, and both
    // showVolume and switchValueChanged rely on it.
    row.toggle = MenuItemToggle::create(
        {MenuItemImage::create(onPicture, nullptr, nullptr), MenuItemImage::create(offPicture, nullptr, nullptr)},
        [this](MenuItem* sender) { switchValueChanged(sender); });
    row.toggle->setName(name);
    row.toggle->setTag(tag);
    DialogMenu* menu = DialogMenu::create({row.toggle});
    row.toggle->setPosition(0, 0);
    menu->setPosition(dialog_->getContentSize().width - 90, y - 14);
    dialog_->addChild(menu, 2);
    // Comes last because showVolume writes to the slider, the percent text and the switch, which
    // must all exist by then.
    showVolume(row, tag == kMusicTag ? SoundSettings::musicPercent() : SoundSettings::effectsPercent());
    return true;
}

// Brings the three widgets of a row into line with one number. At 25 the text reads "25%" and the
// switch shows on; at 0 the switch shows off, so dragging a slider to the bottom flips it as well.
void SettingLayer::showVolume(VolumeRow& row, int percent) {
    row.slider->setValue(static_cast<float>(percent) / SoundSettings::kFull);
    row.percent->setString(std::to_string(percent) + "%");
    row.toggle->setSelectedIndex(percent == 0 ? 1 : 0);
}

// The same dialog can be shown more than once, so the invite text and both rows are read afresh
// here.
void SettingLayer::onEnter() {
    NoTouchLayer::onEnter();
    refreshInviteText();
    showVolume(music_, SoundSettings::musicPercent());
    showVolume(sound_, SoundSettings::effectsPercent());
}

void SettingLayer::refreshInviteText() {
    if (invite_)
        invite_->setString(ZephConfig::sharedConfig()->getInviteAwardClaimed() ? kClaimedInvite : kUnclaimedInvite);
}

void SettingLayer::closeView(Ref*) {
    pressSound();
    // The press comes from a button inside this layer, and leaving the parent may drop the last
    // other reference. This one keeps the object alive until the method returns.
    RefPtr<SettingLayer> self(this);
    removeFromParent();
}

void SettingLayer::switchValueChanged(Ref* sender) {
    pressSound();
    auto* toggle = dynamic_cast<MenuItemToggle*>(sender);
    if (!toggle) return;
    // The index is taken as the state the switch has just moved to. Off passes on a percent of 0.
    const bool off = toggle->getSelectedIndex() == 1;
    int percent = 0;
    if (!off) {
        // Back on at the volume the sound had before it was switched off.
        ZephConfig* config = ZephConfig::sharedConfig();
        if (toggle->getTag() == kMusicTag) config->setMusicOff(false);
        if (toggle->getTag() == kSoundTag) config->setEffectOff(false);
        percent = toggle->getTag() == kMusicTag ? SoundSettings::musicPercent() : SoundSettings::effectsPercent();
    }
    volumeChanged(toggle->getTag(), percent, true);
}

void SettingLayer::volumeChanged(int tag, int percent, bool final) {
    AudioEngine& audio = AudioEngine::shared();
    if (tag == kSoundTag) {
        SoundSettings::setEffectsPercent(percent);
        showVolume(sound_, percent);
    } else if (tag == kMusicTag) {
        // Read before the new percent is set, or it would describe the new state. After a switch
        // back on, the off flag has already been cleared, so this can be true while nothing plays;
        // the playing check below then starts the music. Dragging from 40 to 60 with music running
        // meets neither condition, so the track isn't restarted.
        const bool wasOn = SoundSettings::musicPercent() > 0;
        SoundSettings::setMusicPercent(percent);
        showVolume(music_, percent);
        if (percent == 0) {
            audio.stopBackgroundMusic();
        } else if (!wasOn || !audio.isBackgroundMusicPlaying()) {
            audio.playBackgroundMusic(kMusic, true);
        }
    }
    // A drag stores its value when the finger lifts.
    if (final) SoundSettings::store();
}

void SettingLayer::sendSupportEmail(Ref*) {
    pressSound();
    StoreController::easyJavaCall("sendsupportemail");
}

// Shares its award with inviteByText: whichever is pressed first pays, and later presses of either
// just open the invitation.
void SettingLayer::inviteByEmail(Ref*) {
    pressSound();
    StoreController::easyJavaCall("sendinviteemail");
    awardInvitation();
}

void SettingLayer::inviteByText(Ref*) {
    pressSound();
    StoreController::easyJavaCall("sendinvitesms");
    awardInvitation();
}

void SettingLayer::awardInvitation() {
    ZephConfig* config = ZephConfig::sharedConfig();
    if (config->getInviteAwardClaimed()) return;
    // The flag is set and saved before the coins are added, so a second press ends at the check
    // above. The coins are earned before game->save() so that the save includes them, and the
    // labels are refreshed after that.
    config->setInviteAwardClaimed(true);
    config->saveState();
    Game* game = Game::sharedGame();
    if (User* user = game->getUser()) user->earnCoins(kInviteCoins);
    game->save();
    game->refreshUserLabel();
    refreshInviteText();
    GrantToast::show(kInviteCoins, 0);
}
