#pragma once
// Who this copy of the game is to the tournament server: the device identifier it
// registered and the 32-byte secret the server gave it, which signs every later
// request. Both live in the profile store, scrambled like the player's other values;
// the secret is never written to the log.
//
// Before the first registration the identifier is the host's device identifier. A
// server that answers 409 knows that identifier already: the secret that went with
// it is lost (a reinstall, a wiped profile), so the game takes a new identifier, the
// host's with a random suffix, and registers that one.
#include <string>

class TournamentDevice {
public:
    static constexpr const char* kIdentifierKey = "TournamentDeviceId";
    static constexpr const char* kSecretKey = "TournamentDeviceSecret";
    static constexpr size_t kSecretBytes = 32;
    // The server keeps identifiers of at most this many bytes.
    static constexpr size_t kMaxIdentifierBytes = 128;

    // True when a secret is stored.
    static bool isRegistered();
    // The registered identifier, or the one to register with.
    static std::string identifier();
    // The secret's 32 bytes; "" before registration.
    static std::string secret();

    // Keeps a registration: `identifier` with the hex `secretHex` the server sent.
    // False (nothing kept) when the secret is not 64 hex digits.
    [[nodiscard]] static bool adopt(const std::string& identifier, const std::string& secretHex);
    // A fresh identifier for a device whose old one the server holds with a lost secret.
    static std::string renewedIdentifier();

private:
    static std::string hostIdentifier();
};
