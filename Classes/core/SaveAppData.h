#pragma once
// The scrambled value store: the player's valuable numbers go into the settings store
// as scrambled text under plain keys, so editing the settings file does not reveal or
// change them. Any value reads back with any type (only the leading number of the
// text is parsed): a double 1234.0 read as an int is 1234.
//
// The scramble key is the setting "ScrambleKey" (four printable ASCII characters);
// when it is absent or malformed the built-in default serves. It must stay the same
// for the life of the stored data, and it is never written to the log.
#include <string>

namespace engine {
class SettingsStore;
}

class SaveAppData {
public:
    // Binds the shared settings store and reads the scramble key. Called once at
    // start-up; an operation before it binds the shared store itself.
    static void init();

    static void encodeInt(int value, const std::string& key);
    static void encodeLongLong(long long value, const std::string& key);
    static void encodeDouble(double value, const std::string& key);
    static void encodeFloat(float value, const std::string& key);
    // Stored exactly as encodeInt(1) or encodeInt(0).
    static void encodeBool(bool value, const std::string& key);
    // A text scrambled whole (secrets and identifiers, never numbers).
    static void encodeString(const std::string& value, const std::string& key);

    // 0, 0.0 or false when the key is absent or empty; reading never creates a key.
    static int decodeIntForKey(const std::string& key);
    static long long decodeLongLongForKey(const std::string& key);
    static double decodeDoubleForKey(const std::string& key);
    static float decodeFloatForKey(const std::string& key);
    // Any non-zero integer is true.
    static bool decodeBoolForKey(const std::string& key);
    // "" when the key is absent or empty.
    static std::string decodeStringForKey(const std::string& key);

    // The settings key of the scramble key, and its built-in default.
    static constexpr const char* kScrambleKeySetting = "ScrambleKey";
    static const std::string& defaultScrambleKey();

private:
    static engine::SettingsStore& store();
    static const std::string& scrambleKey();
    static std::string storedText(const std::string& key);
};
