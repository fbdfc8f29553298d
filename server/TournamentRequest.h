#pragma once
// The fields of a tournament request, checked before anything is stored.
//
// Every call carries key, uniqid, openid and appid; a report adds name, curbet
// and curwin. The key is compared in constant time and a wrong key is told apart
// from a malformed body, so the answer can be 403 or 400. Player names are kept
// exactly as sent, so they must be valid UTF-8 of at most 32 bytes without
// control characters; everything the XML answers could not carry is refused here.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillserver {

enum class TournamentCall { GetWin, ReportScore, GetRank };

enum class RequestVerdict { Accepted, Malformed, WrongKey };

struct TournamentRequest {
    std::string uniqid;
    std::string openid;
    std::string name;
    int64_t curbet = 0;
    int64_t curwin = 0;

    // Parses and checks `body` for `call`; fills `out` only when accepted.
    [[nodiscard]] static RequestVerdict parse(TournamentCall call, std::string_view body,
                                              std::string_view serviceKey, TournamentRequest& out);
};

namespace text {
inline constexpr size_t kMaxNameBytes = 32;
inline constexpr size_t kMaxDeviceIdBytes = 128;
inline constexpr std::string_view kAppId = "100001";

// Valid UTF-8 with no control character (C0, DEL, C1) and no non-character
// U+FFFE/U+FFFF, which XML cannot carry.
bool isPrintableUtf8(std::string_view text);
// A whole number of coins: 1 to 15 decimal digits, so every total stays exact
// in a double (the Redis store keeps scores as doubles).
bool parseCoins(std::string_view text, int64_t& out);
}  // namespace text

}  // namespace quillserver
