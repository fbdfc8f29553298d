// Settings: music and sound volumes (sliders with an ON/OFF switch beside each) that
// persist, settings stored before the volumes, support mail, and the invitation award
// paid once.
#include <gtest/gtest.h>

#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "Classes/lobby/HomeLayer.h"
#include "Classes/lobby/SettingLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/GlyphLabel.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Slider.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

using Kind = engine::SilentAudioBackend::Kind;

// The tests work the real screen by tapping named nodes, then compare three records of the result:
// the flags in ZephConfig, the labels and switches on screen, and the events that the silent audio
// backend has logged.
class SettingsTest : public LobbyTest {
protected:
    // A failed ASSERT_NE returns from this helper alone, so the calling test still runs on to its
    // next line.
    void openSettings() {
        tapNode("settings");
        ASSERT_NE(node("settingBackground"), nullptr);
    }
    std::string inviteText() { return static_cast<engine::Label*>(node("settingInviteText"))->getString(); }
    // What a new start reads back from the settings file.
    void restartSettings() {
        // The shared ZephConfig object stays alive across this imitated start. Its three flags are
        // therefore forced to false before loadState runs, so a flag that reads true afterwards
        // must have come out of the file. loadState has to stay last, or the resets would wipe
        // what it read.
        engine::SettingsStore::shared().open(writable.file("Settings.plist"));
        ZephConfig::sharedConfig()->setMusicOff(false);
        ZephConfig::sharedConfig()->setEffectOff(false);
        ZephConfig::sharedConfig()->setInviteAwardClaimed(false);
        ZephConfig::sharedConfig()->loadState();
    }
    // The name must be that of a Label now on screen, as neither the lookup nor the cast is
    // checked.
    std::string text(const std::string& name) { return static_cast<engine::Label*>(node(name))->getString(); }
    // A finger down where the slider's thumb stands at `from`, moved to and lifted where
    // it stands at `to` (shares of the thumb's travel, which keeps the thumb on the track).
    void slide(const std::string& name, float from, float to) {
        // The cast gives null both for a missing node and for one that is not a slider, so one
        // assertion covers the two cases.
        auto* slider = dynamic_cast<engine::Slider*>(node(name));
        ASSERT_NE(slider, nullptr);
        const engine::Rect box = slider->getWorldBoundingBox();
        // The thumb's centre can travel the track's width less half a thumb at either end. On a
        // track 200 wide with a thumb 20 wide, inset is 10 and the travel 180, so share 0.4 lands
        // 10 + 72 = 82 from the left edge. A share below 0 or above 1 puts the finger outside that
        // travel.
        const float inset = slider->getThumb()->getWorldBoundingBox().size.width / 2;
        auto at = [&](float share) {
            return engine::Vec2(box.minX() + inset + share * (box.size.width - 2 * inset), box.midY());
        };
        engine::TouchDispatcher& touches = engine::Director::shared().getTouchDispatcher();
        // The same touch id, 41, runs from began to ended, which makes these calls one gesture.
        // The midpoint gives the drag a step on its way: from 0.9 to 0.4 the finger passes 0.65.
        touches.touchBegan(41, at(from));
        advance(1.0 / 60);
        touches.touchMoved(41, at((from + to) / 2));
        touches.touchMoved(41, at(to));
        advance(1.0 / 60);
        touches.touchEnded(41, at(to));
        advance(1.0 / 60);
    }
    // Gives -1 when no event of that kind was logged. Real volumes run from 0 to 1, so a missing
    // event cannot pass for silence.
    float lastVolume(Kind kind) {
        auto events = audio->eventsOf(kind);
        return events.empty() ? -1 : events.back().volume;
    }
};

TEST_F(SettingsTest, TheFirstInvitationPaysFiveHundredCoinsOnce) {
    startGame();
    openSettings();
    EXPECT_EQ(inviteText(), "Invite Friends to Get 500 FREE COINS");
    const double coins = user()->getUserCoins();
    tapNode("settingInviteEmail");
    EXPECT_EQ(user()->getUserCoins(), coins + 500);
    EXPECT_EQ(inviteText(), "Invite Friends");
    EXPECT_EQ(host.count("easyJavaCall", "sendinviteemail"), 1u);
    // The literal needs a player who starts with 6000 coins; the checks on the balance itself
    // compare with the amount read beforehand.
    EXPECT_EQ(static_cast<engine::GlyphLabel*>(node("coinBalance"))->getString(), "6500") << "the top bar follows";

    // The second invitation goes by the other channel, which shows that mail and SMS share one
    // award.
    tapNode("settingInviteSms");
    EXPECT_EQ(user()->getUserCoins(), coins + 500) << "a second invitation pays nothing";
    EXPECT_EQ(host.count("easyJavaCall", "sendinvitesms"), 1u);

    restartSettings();
    EXPECT_TRUE(ZephConfig::sharedConfig()->getInviteAwardClaimed());
}

TEST_F(SettingsTest, MusicOffStopsTheMusicAndStaysOffAfterARestart) {
    startGame();
    ASSERT_TRUE(engine::AudioEngine::shared().isBackgroundMusicPlaying());
    openSettings();
    tapNode("settingMusic");
    EXPECT_TRUE(ZephConfig::sharedConfig()->getMusicOff());
    EXPECT_FALSE(engine::AudioEngine::shared().isBackgroundMusicPlaying());

    restartSettings();
    EXPECT_TRUE(ZephConfig::sharedConfig()->getMusicOff());
    // A newly made layer has to take its switch from the reloaded ZephConfig, whereas the layer on
    // screen would still show the tap. Index 0 is ON and index 1 is OFF.
    SettingLayer* fresh = SettingLayer::make();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getMusicToggle()->getSelectedIndex(), 1u) << "reads OFF";

    // A new lobby stays silent.
    const size_t plays = audio->eventsOf(Kind::PlayMusic).size();
    // Showing the lobby is a moment at which music could start, so an unchanged number of
    // PlayMusic events proves that the stored switch held it back.
    home()->onShown();
    EXPECT_EQ(audio->eventsOf(Kind::PlayMusic).size(), plays);

    // Back on: the lobby music starts.
    tapNode("settingMusic");
    EXPECT_FALSE(ZephConfig::sharedConfig()->getMusicOff());
    ASSERT_FALSE(audio->eventsOf(Kind::PlayMusic).empty());
    EXPECT_NE(audio->eventsOf(Kind::PlayMusic).back().file.find("GameHallMusic.mp3"), std::string::npos);
}

TEST_F(SettingsTest, SoundOffSilencesEffectsAndPersists) {
    startGame();
    openSettings();
    tapNode("settingSound");
    EXPECT_TRUE(ZephConfig::sharedConfig()->getEffectOff());
    // Calling back() on an empty list is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(audio->eventsOf(Kind::EffectsVolume).empty());
    EXPECT_EQ(audio->eventsOf(Kind::EffectsVolume).back().volume, 0);
    restartSettings();
    EXPECT_TRUE(ZephConfig::sharedConfig()->getEffectOff());
    // This taps the screen opened before the restart. Its switch still reads OFF, so the tap turns
    // effects on again, at full volume because no slider was moved.
    tapNode("settingSound");
    EXPECT_EQ(audio->eventsOf(Kind::EffectsVolume).back().volume, 1);
}

TEST_F(SettingsTest, AStartWithBothSwitchedOffStaysSilent) {
    ZephConfig::sharedConfig()->setMusicOff(true);
    ZephConfig::sharedConfig()->setEffectOff(true);
    // The flags must reach the file before restartSettings, which clears them in memory and reads
    // them back.
    ZephConfig::sharedConfig()->saveState();
    restartSettings();
    startGame();
    advance(0.5);
    // Music that is off is never started, while effects that are off show up as a logged volume of
    // 0.
    EXPECT_TRUE(audio->eventsOf(Kind::PlayMusic).empty());
    ASSERT_FALSE(audio->eventsOf(Kind::EffectsVolume).empty());
    EXPECT_EQ(audio->eventsOf(Kind::EffectsVolume).back().volume, 0);
    openSettings();
    EXPECT_EQ(home()->getSettingLayer()->getMusicToggle()->getSelectedIndex(), 1u);
    EXPECT_EQ(home()->getSettingLayer()->getSoundToggle()->getSelectedIndex(), 1u);
}

TEST_F(SettingsTest, TheMusicSliderSetsTheVolumeAndTheSwitchRemembersIt) {
    restartSettings();
    startGame();
    openSettings();
    EXPECT_EQ(text("settingMusicPercent"), "100%");
    // The thumb stands at 100 % but the finger comes down at 0.9. Ending on 40 % shows that the
    // value follows the finger's position; moving the thumb by the distance dragged would give 100
    // - 50 = 50 %.
    slide("settingMusicVolume", 0.9f, 0.4f);
    EXPECT_EQ(text("settingMusicPercent"), "40%");
    // The value comes from positions on screen worked out in floats, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(lastVolume(Kind::MusicVolume), 0.4f, 1e-4);
    EXPECT_TRUE(engine::AudioEngine::shared().isBackgroundMusicPlaying());

    tapNode("settingMusic");  // off: 0 %, the music stops
    EXPECT_EQ(text("settingMusicPercent"), "0%");
    EXPECT_FALSE(engine::AudioEngine::shared().isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(home()->getSettingLayer()->getMusicSlider()->getValue(), 0);
    tapNode("settingMusic");  // on again: the volume it had
    EXPECT_EQ(text("settingMusicPercent"), "40%");
    EXPECT_TRUE(engine::AudioEngine::shared().isBackgroundMusicPlaying());

    restartSettings();
    SettingLayer* fresh = SettingLayer::make();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NEAR(fresh->getMusicSlider()->getValue(), 0.4f, 1e-4) << "kept across a start";
    EXPECT_EQ(fresh->getMusicToggle()->getSelectedIndex(), 0u);
}

// The thumb stays on its track at both ends: at 100 % it does not stand half past it.
TEST_F(SettingsTest, TheThumbsStayOnTheirTracks) {
    restartSettings();
    startGame();
    openSettings();
    for (const char* name : {"settingMusicVolume", "settingSoundVolume"}) {
        auto* slider = dynamic_cast<engine::Slider*>(node(name));
        ASSERT_NE(slider, nullptr) << name;
        for (float value : {1.0f, 0.0f}) {
            slider->setValue(value);
            const engine::Rect thumb = slider->getThumb()->getWorldBoundingBox();
            const engine::Rect track = slider->getWorldBoundingBox();
            // Half a unit of slack allows for rounding. A thumb centred on the end of the track
            // would overhang by half its own width.
            EXPECT_GE(thumb.minX(), track.minX() - 0.5f) << name << " at " << value;
            EXPECT_LE(thumb.maxX(), track.maxX() + 0.5f) << name << " at " << value;
        }
    }
}

TEST_F(SettingsTest, SlidingEffectsToTheLeftEndSwitchesThemOff) {
    restartSettings();
    startGame();
    openSettings();
    // The finger ends left of the track on purpose: the value has to stop at 0, and the drag has
    // to go on counting once the finger has left the slider.
    slide("settingSoundVolume", 0.5f, -0.2f);
    EXPECT_EQ(text("settingSoundPercent"), "0%");
    EXPECT_EQ(lastVolume(Kind::EffectsVolume), 0);
    EXPECT_EQ(home()->getSettingLayer()->getSoundToggle()->getSelectedIndex(), 1u) << "the switch reads OFF";
    restartSettings();
    EXPECT_TRUE(ZephConfig::sharedConfig()->getEffectOff()) << "an older game reads the switch: off";
}

// Settings written before there were volumes: only the two switches.
TEST_F(SettingsTest, SwitchesStoredBeforeTheSlidersStillLoad) {
    engine::SettingsStore& store = engine::SettingsStore::shared();
    store.removeKey("musicVolume");
    store.removeKey("effectVolume");
    store.setBoolForKey("musicOff", true);
    store.setBoolForKey("effectOff", false);
    // restartSettings opens the file again, so the edited keys must be written out first.
    ASSERT_TRUE(store.flush());
    restartSettings();
    startGame();
    // One switch is stored on and the other off, so a single load covers both ways of deriving a
    // missing volume.
    EXPECT_EQ(lastVolume(Kind::EffectsVolume), 1) << "effects on: 100 %";
    EXPECT_EQ(lastVolume(Kind::MusicVolume), 0) << "music off: 0 %";
    openSettings();
    EXPECT_EQ(text("settingMusicPercent"), "0%");
    EXPECT_EQ(text("settingSoundPercent"), "100%");
    EXPECT_EQ(home()->getSettingLayer()->getMusicToggle()->getSelectedIndex(), 1u);
    tapNode("settingMusic");
    EXPECT_EQ(text("settingMusicPercent"), "100%") << "switched on without a remembered volume: full";
}

TEST_F(SettingsTest, SupportMailAndClose) {
    startGame();
    openSettings();
    tapNode("settingSupport");
    EXPECT_EQ(host.count("easyJavaCall", "sendsupportemail"), 1u);
    tapNode("settingClose");
    // A closed screen can no longer be found by node name; the parent check below shows it
    // attached to the lobby once more.
    EXPECT_EQ(node("settingBackground"), nullptr);
    openSettings();  // the same screen comes back
    EXPECT_EQ(home()->getSettingLayer()->getParent(), home());
}

}  // namespace
}  // namespace lobbytest
