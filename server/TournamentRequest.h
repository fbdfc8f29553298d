#pragma once
// The fields of a tournament request, checked before anything is stored.
//
// Every call carries key, uniqid and appid, and all but the registration openid,
// which must equal uniqid; a report adds name, curbet and curwin, and a run's report
// its ticket (runid). A signed request ends with ts, nonce and sig ("&sig=" and 64
// lower-case hex digits as the body's last bytes); the signature itself is checked
// later, against the device's secret. The key is compared in constant time and a
// wrong key is told apart from a malformed body, so the answer can be 403 or 400.
// Player names are kept exactly as sent, so they must be valid UTF-8 of at most 32
// bytes without control characters; everything the XML answers could not carry is
// refused here.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillserver {

enum class TournamentCall { GetWin, ReportScore, GetRank, Register, StartRun };

enum class RequestVerdict { Accepted, Malformed, WrongKey };

struct TournamentRequest {
    std::string uniqid;
    std::string openid;
    std::string name;
    int64_t curbet = 0;
    int64_t curwin = 0;
    // A report's run ticket; empty when the report names none.
    std::string runid;

    // Set when the body carries a signature; `signedPart` and `signature` then view
    // the parsed body, which must outlive them.
    bool isSigned = false;
    int64_t ts = 0;
    std::string nonce;
    std::string_view signedPart;
    std::string_view signature;

    // Parses and checks `body` for `call`; fills `out` only when accepted.
    [[nodiscard]] static RequestVerdict parse(TournamentCall call, std::string_view body,
                                              std::string_view serviceKey, TournamentRequest& out);
};

namespace text {
inline constexpr size_t kMaxNameBytes = 32;
inline constexpr size_t kMaxDeviceIdBytes = 128;
inline constexpr size_t kRunIdDigits = 32;
inline constexpr size_t kMinNonceDigits = 16;
inline constexpr size_t kMaxNonceDigits = 64;
inline constexpr std::string_view kAppId = "100001";

// Valid UTF-8 with no control character (C0, DEL, C1) and no non-character
// U+FFFE/U+FFFF, which XML cannot carry.
bool isPrintableUtf8(std::string_view text);
// A whole number of coins: 1 to 15 decimal digits, so every total stays exact
// in a double (the Redis store keeps scores as doubles).
bool parseCoins(std::string_view text, int64_t& out);
}  // namespace text

}  // namespace quillserver
