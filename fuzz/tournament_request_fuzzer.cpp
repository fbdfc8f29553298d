// The server's tournament-request parser on any body, for each of its three calls: it
// never crashes, and what it accepts is what the store and the XML answers can carry
// (ids and names printable UTF-8 within their lengths, coins of at most 15 digits, no
// win without a bet).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/TournamentRequest.h"

namespace {

constexpr std::string_view kKey = "71c09f5e2b3d";

void check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillserver;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (TournamentCall call : {TournamentCall::GetWin, TournamentCall::ReportScore, TournamentCall::GetRank}) {
        TournamentRequest request;
        if (TournamentRequest::parse(call, body, kKey, request) != RequestVerdict::Accepted) continue;
        for (const std::string* id : {&request.uniqid, &request.openid}) {
            check(!id->empty() && id->size() <= text::kMaxDeviceIdBytes && text::isPrintableUtf8(*id));
        }
        if (call != TournamentCall::ReportScore) continue;
        check(request.name.size() <= text::kMaxNameBytes && text::isPrintableUtf8(request.name));
        constexpr int64_t kMaxCoins = 999'999'999'999'999;
        check(request.curbet >= 0 && request.curbet <= kMaxCoins && request.curwin >= 0 && request.curwin <= kMaxCoins);
        check(request.curbet > 0 || request.curwin == 0);
    }
    return 0;
}
