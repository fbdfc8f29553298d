// The server's tournament-request parser on any body, for each of its calls: it never
// crashes, and what it accepts is what the store and the XML answers can carry (ids and
// names printable UTF-8 within their lengths, coins of at most 15 digits, no win without
// a bet, a run ticket of 32 lower-case hex digits), names one device (openid is uniqid),
// and a signature it takes is the body's last field over exactly the bytes before it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/RequestSignature.h"
#include "server/TournamentRequest.h"

namespace {

constexpr std::string_view kKey = "71c09f5e2b3d";

void check(bool holds) {
    if (!holds) __builtin_trap();
}

bool isHex(std::string_view text) {
    return text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillserver;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (TournamentCall call : {TournamentCall::Register, TournamentCall::StartRun, TournamentCall::GetWin,
                                TournamentCall::ReportScore, TournamentCall::GetRank}) {
        TournamentRequest request;
        if (TournamentRequest::parse(call, body, kKey, request) != RequestVerdict::Accepted) continue;
        check(!request.uniqid.empty() && request.uniqid.size() <= text::kMaxDeviceIdBytes &&
              text::isPrintableUtf8(request.uniqid));
        if (call == TournamentCall::Register) {
            check(!request.isSigned);
            continue;
        }
        check(request.openid == request.uniqid);
        if (request.isSigned) {
            check(request.signedPart.data() == body.data());
            check(std::string(request.signedPart) + std::string(RequestSignature::kMarker) +
                      std::string(request.signature) ==
                  body);
            check(request.signature.size() == RequestSignature::kHexDigits && hex::isLowerHex(request.signature));
            check(request.nonce.size() >= text::kMinNonceDigits && request.nonce.size() <= text::kMaxNonceDigits &&
                  isHex(request.nonce));
            check(request.ts >= 0);
        }
        if (call != TournamentCall::ReportScore) {
            check(request.runid.empty());
            continue;
        }
        check(request.name.size() <= text::kMaxNameBytes && text::isPrintableUtf8(request.name));
        constexpr int64_t kMaxCoins = 999'999'999'999'999;
        check(request.curbet >= 0 && request.curbet <= kMaxCoins && request.curwin >= 0 && request.curwin <= kMaxCoins);
        check(request.curbet > 0 || request.curwin == 0);
        check(request.runid.empty() || (request.runid.size() == text::kRunIdDigits && hex::isLowerHex(request.runid)));
    }
    return 0;
}
