#pragma once
// The music and sound-effect volumes, 0 to 100 %, kept in the settings store beside the
// on/off switches of the settings object, which keep their meaning: 0 % is off, and a
// switch set to off reads as 0 %. Settings stored before there were volumes load as
// 100 % (on) or 0 % (off).
class SoundSettings {
public:
    static constexpr int kFull = 100;

    static int musicPercent();
    static int effectsPercent();
    // Sets the volume of what plays from now on, and the switch (off at 0 %); store()
    // makes both last.
    static void setMusicPercent(int percent);
    static void setEffectsPercent(int percent);
    // Writes the volumes and the switches to disk.
    static void store();
    // Hands the stored volumes to the audio engine (at start-up, before the first sound).
    static void apply();
};
