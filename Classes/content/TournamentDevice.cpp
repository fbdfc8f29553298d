/*
 * Keeps the device identifier and the secret as two strings in the profile store and reads them
 * again on each call, holding no copy in the class. The secret is stored as hex text and turned
 * into bytes on reading; text of the wrong length or with a bad digit reads as no secret, and the
 * device then counts as unregistered. renewedIdentifier only builds a name: it becomes the stored
 * identifier once adopt is called with it.
 */
#include "Classes/content/TournamentDevice.h"

#include <openssl/rand.h>

#include "Classes/content/CommonUtility.h"
#include "Classes/core/SaveAppData.h"
#include "bridge/StoreController.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"

namespace {

// Value of one lowercase hex digit, so 'b' gives 11; -1 for any other character, uppercase A-F
// included.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string TournamentDevice::hostIdentifier() {
    return StoreController::easyJavaStringCall("deviceid");
}

bool TournamentDevice::isRegistered() {
    return !secret().empty();
}

std::string TournamentDevice::identifier() {
    std::string stored = SaveAppData::decodeStringForKey(kIdentifierKey);
    return stored.empty() ? hostIdentifier() : stored;
}

std::string TournamentDevice::secret() {
    const std::string text = SaveAppData::decodeStringForKey(kSecretKey);
    if (text.size() != 2 * kSecretBytes) return {};
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digitValue(text[i]), low = digitValue(text[i + 1]);
        if (high < 0 || low < 0) return {};
        // "7f" becomes 7 * 16 + 15 = 127. A byte may be zero, so the string's size gives the
        // length, not a terminator.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

bool TournamentDevice::adopt(const std::string& identifier, const std::string& secretHex) {
    // Length and digits are checked before the first write, so a refused secret leaves an earlier
    // registration as it was.
    if (secretHex.size() != 2 * kSecretBytes) return false;
    for (char c : secretHex)
        if (digitValue(c) < 0) return false;
    SaveAppData::encodeString(identifier, kIdentifierKey);
    SaveAppData::encodeString(secretHex, kSecretKey);
    // On disk at once: the server registers an identifier only once, so a secret lost
    // to a crash would cost the identifier.
    if (!engine::SettingsStore::shared().flush()) engine::log("TournamentDevice::adopt the profile store did not save");
    return true;
}

std::string TournamentDevice::renewedIdentifier() {
    unsigned char suffix[4];
    if (RAND_bytes(suffix, sizeof suffix) != 1) {
        engine::log("TournamentDevice::renewedIdentifier no random bytes; the suffix is the time");
        const auto now = static_cast<unsigned long>(engine::Clock::now());
        for (size_t i = 0; i < sizeof suffix; ++i) suffix[i] = static_cast<unsigned char>(now >> (8 * i));
    }
    // Room for the suffix within what the server keeps.
    std::string base = hostIdentifier().substr(0, kMaxIdentifierBytes - 1 - 2 * sizeof suffix);
    return base + "-" + lowerHex(suffix, sizeof suffix);
}
