/*
 * Issues and checks run tickets without keeping any record of them. issue() joins the time, the
 * random digits and a MAC; verify() cuts the id at the same offsets and recomputes the MAC through
 * the same mac(), so a change to the layout has to reach both.
 */
#include "server/RunTickets.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>

#include "server/LeaderboardRules.h"
#include "server/RequestSignature.h"
#include "server/SecureRandom.h"
#include "server/TournamentRequest.h"

namespace quillserver {
namespace {

constexpr size_t kTimeDigits = 8;
constexpr size_t kRandomDigits = 8;
constexpr size_t kMacDigits = text::kRunIdDigits - kTimeDigits - kRandomDigits;
static_assert(kMacDigits == 16, "64 bits of MAC: see the header for why");

}  // namespace

std::string RunTickets::mac(const std::string& issuedAndRandom, const std::string& uid) const {
    return RequestSignature::sign(key_, issuedAndRandom + uid).substr(0, kMacDigits);
}

std::optional<std::string> RunTickets::issue(const std::string& uid, int64_t now) const {
    // Each random byte becomes two digits, so 4 bytes fill the 8.
    std::optional<std::string> random = SecureRandom::hex(kRandomDigits / 2);
    if (!random) return std::nullopt;
    char issuedAt[kTimeDigits + 1];
    // Masked to 32 bits so that the time is exactly eight digits: 1700000000 becomes 6553f100.
    std::snprintf(issuedAt, sizeof issuedAt, "%08llx", static_cast<unsigned long long>(now) & 0xffffffffull);
    std::string id = issuedAt + *random;
    return id + mac(id, uid);
}

std::optional<RunTicket> RunTickets::verify(const std::string& id, const std::string& uid) const {
    // The exact length is settled first, since the cuts and the fixed-size comparison below rely
    // on it.
    if (id.size() != text::kRunIdDigits || !hex::isLowerHex(id)) return std::nullopt;
    const std::string issuedAndRandom = id.substr(0, kTimeDigits + kRandomDigits);
    const std::string expected = mac(issuedAndRandom, uid);
    // CRYPTO_memcmp takes the same time wherever the digits differ, so timing does not tell how
    // many matched.
    if (CRYPTO_memcmp(expected.data(), id.data() + issuedAndRandom.size(), kMacDigits) != 0) return std::nullopt;
    const auto issuedAt = static_cast<int64_t>(std::strtoull(id.substr(0, kTimeDigits).c_str(), nullptr, 16));
    return RunTicket{id, uid, issuedAt, LeaderboardRules::dayOf(static_cast<time_t>(issuedAt)), false};
}

}  // namespace quillserver
