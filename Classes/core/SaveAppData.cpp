/*
 * Scrambles values on their way into the settings store and unscrambles them on the way out. The
 * encoders and decoders share one bound store and one key, held for the whole process and set by
 * init, which runs by itself if a call comes first. Decoders fetch through storedText, so an
 * absent or empty entry yields the type's default and never reaches the unscrambling functions.
 */
#include "Classes/core/SaveAppData.h"

#include "Classes/core/ScrambledText.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"

namespace {

// Null until init has run, which is how store() knows it must bind first.
engine::SettingsStore*& boundStore() {
    static engine::SettingsStore* store = nullptr;
    return store;
}

std::string& boundKey() {
    static std::string key;
    return key;
}

bool isValidScrambleKey(const std::string& key) {
    // The length is counted in bytes, so a character outside ASCII fails the range test below. A
    // space is accepted.
    if (key.size() != 4) return false;
    for (unsigned char c : key)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

}  // namespace

const std::string& SaveAppData::defaultScrambleKey() {
    static const std::string key = "Qr7~";
    return key;
}

void SaveAppData::init() {
    // The store is bound before the key, since the key is itself read from it.
    boundStore() = &engine::SettingsStore::shared();
    // The key stays what it was when the data was written: an override that is not
    // four printable characters is refused (and not echoed: the key is never logged).
    std::string configured = boundStore()->getStringForKey(kScrambleKeySetting, defaultScrambleKey());
    if (!isValidScrambleKey(configured)) {
        engine::log(
            "SaveAppData::init the scramble key setting is not four printable characters; using the built-in key");
        // Only the key in memory falls back; the refused setting is not rewritten here.
        configured = defaultScrambleKey();
    }
    boundKey() = configured;
}

engine::SettingsStore& SaveAppData::store() {
    if (!boundStore()) init();
    return *boundStore();
}

const std::string& SaveAppData::scrambleKey() {
    // Empty can only mean that init has not run, because init accepts nothing but a four-byte key.
    if (boundKey().empty()) init();
    return boundKey();
}

std::string SaveAppData::storedText(const std::string& key) {
    // hasKey first: reading an absent entry must not create it.
    engine::SettingsStore& s = store();
    return s.hasKey(key) ? s.getStringForKey(key, std::string()) : std::string();
}

void SaveAppData::encodeInt(int value, const std::string& key) {
    store().setStringForKey(key, encrypt_int(value, scrambleKey()));
}
void SaveAppData::encodeLongLong(long long value, const std::string& key) {
    store().setStringForKey(key, encrypt_longlong(value, scrambleKey()));
}
void SaveAppData::encodeDouble(double value, const std::string& key) {
    store().setStringForKey(key, encrypt_double(value, scrambleKey()));
}
void SaveAppData::encodeFloat(float value, const std::string& key) {
    store().setStringForKey(key, encrypt_float(value, scrambleKey()));
}
void SaveAppData::encodeBool(bool value, const std::string& key) {
    // Sharing the integer form lets decodeBoolForKey rely on decodeIntForKey, where an absent key
    // gives 0 and so false.
    encodeInt(value ? 1 : 0, key);
}
void SaveAppData::encodeString(const std::string& value, const std::string& key) {
    store().setStringForKey(key, zeph_encrypt(value, scrambleKey()));
}

int SaveAppData::decodeIntForKey(const std::string& key) {
    std::string text = storedText(key);
    return text.empty() ? 0 : decrypt_int(text, scrambleKey());
}
long long SaveAppData::decodeLongLongForKey(const std::string& key) {
    std::string text = storedText(key);
    return text.empty() ? 0 : decrypt_longlong(text, scrambleKey());
}
double SaveAppData::decodeDoubleForKey(const std::string& key) {
    std::string text = storedText(key);
    return text.empty() ? 0.0 : decrypt_double(text, scrambleKey());
}
float SaveAppData::decodeFloatForKey(const std::string& key) {
    std::string text = storedText(key);
    return text.empty() ? 0.0f : decrypt_float(text, scrambleKey());
}
bool SaveAppData::decodeBoolForKey(const std::string& key) {
    return decodeIntForKey(key) != 0;
}
// Reads what encodeString wrote: both use the whole-text functions instead of the numeric ones, so
// the text comes back unparsed.
std::string SaveAppData::decodeStringForKey(const std::string& key) {
    std::string text = storedText(key);
    return text.empty() ? std::string() : zeph_decrypt(text, scrambleKey());
}
