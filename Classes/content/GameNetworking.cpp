/*
 * Fetches small text files and talks to the tournament server: registration, score reports, rank,
 * prizes and run tickets. A tournament call starts in postSigned, which waits for
 * ensureRegistered, fills in the device identifier, signs the form body and hands it to
 * postTournament. Calls that arrive while a registration is under way share it through
 * awaitingRegistration_, and finishRegistration answers them together. That list has no lock, so
 * these calls belong on one thread, the main one, where the answers arrive. A run's ticket has to
 * be requested and kept before its score is reported, because reportScore reads the kept one.
 */
#include "Classes/content/GameNetworking.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cmath>
#include <cstdint>

#include "Classes/content/CommonUtility.h"
#include "Classes/content/TournamentDevice.h"
#include "Classes/core/Game.h"
#include "Classes/core/SaveAppData.h"
#include "Classes/core/User.h"
#include "Classes/core/ZephConfig.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Plist.h"
#include "engine/core/SettingsStore.h"
#include "engine/net/HttpClient.h"
#include "engine/net/TransferPolicy.h"

namespace {

// A run's coins as the server reads them: a decimal integer, the fraction dropped.
std::string wholeCoins(double coins) {
    // NaN, infinities and negative amounts are all sent as "0". 1234.9 becomes "1234", and 0.5
    // passes this test but is floored to "0".
    if (!std::isfinite(coins) || coins <= 0) return "0";
    return std::to_string(static_cast<long long>(std::floor(coins)));
}

// The length of the well-formed UTF-8 character at `i`, or 0 for a malformed one.
size_t utf8Length(const std::string& text, size_t i, uint32_t& code) {
    // `code` may be partly written when the result is 0, so a caller must look at the length
    // first.
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xE2 >> 4 is 14, so three bytes. A continuation
    // byte such as 0x82 matches no pattern and gives 0.
    size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    // The mask removes the length bits: 0x1F, 0x0F or 0x07 for two, three or four bytes. For E2 82
    // AC the lead leaves 2, then each following byte adds six bits: 0x82, then 0x20AC, the euro
    // sign.
    code = length == 1 ? byte : byte & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length, the smallest code that needs that many bytes. It rejects overlong forms:
    // C0 80 decodes to 0 in two bytes, which is below 0x80. Surrogates and codes above 0x10FFFF
    // are refused with them.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// A device registers under at most this many identifiers in a row (the first, and a
// new one when the server holds the first with a lost secret).
constexpr int kRegistrationAttempts = 2;

// Upper-case digits are refused too, so "ABCDEF012345" does not pass although its length is right.
bool isServiceKey(const std::string& key) {
    if (key.size() != 12) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

// Created at the first call and never deleted here, so the pointer stays good for callbacks that
// answer late. The language runs the static's initialisation once, even if threads race for it.
GameNetworking* GameNetworking::sharedNetworking() {
    static GameNetworking* instance = new GameNetworking();
    return instance;
}

std::string GameNetworking::contentBaseUrl() const {
    auto& store = engine::SettingsStore::shared();
    std::string url = store.getStringForKey(kContentUrlKey);
    // The default is written back to the store, so an installation keeps the address it first used
    // even if the built-in default changes later.
    if (url.empty()) {
        url = kDefaultContentUrl;
        store.setStringForKey(kContentUrlKey, url);
    }
    while (!url.empty() && url.back() == '/') url.pop_back();
    // Trailing slashes are dropped from the returned value only; the stored string keeps them.
    return url;
}

void GameNetworking::applyTrustSettings() const {
    // Starts from the policy in force and replaces only the CA file, so the other transfer
    // settings survive.
    engine::TransferPolicy policy = engine::TransferPolicy::current();
    policy.caFile = engine::SettingsStore::shared().getStringForKey(kCaFileKey);
    engine::TransferPolicy::setCurrent(policy);
}

void GameNetworking::downloadTextFile(tagDownloadInput input) {
    // The address and limit are copied out before `input` is moved into the callback; reading them
    // from `input` afterwards would find a moved-from string.
    const std::string url = input.url;
    const size_t maxBytes = input.maxBytes;
    auto done = [input = std::move(input)](const engine::HttpResponse& response) {
        engine::log("GameNetworking response code %ld%s%s", response.statusCode, response.error.empty() ? "" : ": ",
                    response.error.c_str());
        // A 200 status is not enough: an answer that also carries an error text fails, and the
        // file at the path stays as it was.
        if (response.statusCode != 200 || !response.error.empty()) {
            if (input.onFailure) input.onFailure();
            return;
        }
        // The file is replaced whole, so a kill mid-write never leaves half a list.
        if (!engine::replaceFileAtomically(input.path, response.body)) {
            engine::log("GameNetworking::downloadTextFile can not write %s", input.path.c_str());
        }
        // The body comes from memory, so this runs even when the write above failed. A caller must
        // not take it as proof that the file on disk is new.
        if (input.onSuccess) input.onSuccess(response.body);
    };
    engine::HttpClient::shared().get(url, std::move(done), engine::Redirects::HttpsOnly, maxBytes);
}

// ==== Tournament =============================================================================

std::string GameNetworking::tournamentBaseUrl() const {
    auto& store = engine::SettingsStore::shared();
    std::string url = store.getStringForKey(kTournamentUrlKey);
    if (url.empty()) {
        url = kDefaultTournamentUrl;
        store.setStringForKey(kTournamentUrlKey, url);
    }
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string GameNetworking::serviceKey() const {
    const std::string stored = engine::SettingsStore::shared().getStringForKey(kServiceKeyKey);
    if (stored.empty()) return kDefaultServiceKey;
    // A malformed key is passed over but left in the store, so the log line returns at each call
    // until the key is replaced. The log never shows the key itself.
    if (!isServiceKey(stored)) {
        engine::log("GameNetworking::serviceKey the stored key is not 12 lower-case hex digits; the default is used");
        return kDefaultServiceKey;
    }
    return stored;
}

// Only values are escaped, so names must already be plain form names. Fields keep their order, and
// a space becomes %20 rather than a plus: "a b&c" is sent as "a%20b%26c".
std::string GameNetworking::formEncode(const Fields& fields) {
    static const char* hex = "0123456789ABCDEF";
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += name;
        body += '=';
        // The byte must be unsigned: a negative char, as in accented UTF-8 text, would index
        // outside the hex table.
        for (unsigned char c : value) {
            const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                    c == '-' || c == '_' || c == '.' || c == '~';
            if (unreserved) {
                body += static_cast<char>(c);
            } else {
                body += '%';
                body += hex[c >> 4];
                body += hex[c & 15];
            }
        }
    }
    return body;
}

std::string GameNetworking::reportableName(const std::string& name) {
    std::string kept;
    for (size_t i = 0; i < name.size();) {
        uint32_t code = 0;
        const size_t length = utf8Length(name, i, code);
        if (length == 0) {
            // Only one byte is skipped, because the byte after a broken one may start a valid
            // character.
            ++i;
            continue;
        }
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        if (!control) {
            // The limit counts bytes, and a character that does not fit whole ends the name. Going
            // on with a shorter one would leave a gap in the text.
            if (kept.size() + length > kMaxNameBytes) break;
            kept.append(name, i, length);
        }
        i += length;
    }
    return kept;
}

GameNetworking::Fields GameNetworking::identity() const {
    // The registered device identifier is both the player's id and its open id.
    const std::string device = TournamentDevice::identifier();
    // reportScore picks these fields by position, so the order key, uniqid, openid, appid must not
    // change without it.
    return {{"key", serviceKey()}, {"uniqid", device}, {"openid", device}, {"appid", kAppId}};
}

std::string GameNetworking::signedBody(const Fields& fields, const std::string& secret, time_t now) {
    // A nonce the generator could not fill is all zeros, which the server refuses as a
    // replay after its first use: a failure, never a guessable nonce that passes.
    unsigned char nonce[16] = {};
    if (RAND_bytes(nonce, sizeof nonce) != 1) engine::log("GameNetworking::signedBody no random bytes for the nonce");
    std::string body = formEncode(fields);
    body += "&ts=" + std::to_string(static_cast<long long>(now));
    body += "&nonce=" + lowerHex(nonce, sizeof nonce);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The signature covers the exact bytes built so far, time and nonce included, so nothing may
    // be reordered or re-encoded afterwards and sig has to come last. SHA-256 sets the length to
    // 32, which gives 64 hex digits.
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(body.data()), body.size(), digest, &length);
    return body + "&sig=" + lowerHex(digest, length);
}

// `path` is kept as a bare pointer until the answer arrives, here and in postSigned, so it must be
// a string that outlives the call, such as a constant.
void GameNetworking::postTournament(const char* path, const std::string& body, Completion done) {
    const std::string url = tournamentBaseUrl() + path;
    // Every body carries the service key, so it never travels in the clear; the answer
    // still comes later on the main thread, as a transfer's would.
    if (url.rfind("https://", 0) != 0) {
        engine::log("GameNetworking::postTournament %s is no HTTPS address; nothing is sent", url.c_str());
        engine::MainThreadQueue::shared().post([done] {
            engine::HttpResponse refused;
            refused.error = "the tournament address must be HTTPS";
            if (done) done(refused);
        });
        return;
    }
    // The body carries the service key: only the address goes to the log.
    engine::log("GameNetworking::postTournament %s", url.c_str());
    engine::RefPtr<GameNetworking> self(this);
    // A redirect would re-send the body (key and device id) wherever it points: none
    // is followed, and a 3xx answer fails like any other answer but 200.
    engine::HttpClient::shared().post(
        url, body,
        [self, path, done](const engine::HttpResponse& response) {
            engine::log("GameNetworking::postTournament %s answered %ld%s%s", path, response.statusCode,
                        response.error.empty() ? "" : " ", response.error.c_str());
            if (done) done(response);
        },
        "application/x-www-form-urlencoded", engine::Redirects::None);
}

void GameNetworking::postSigned(const char* path, Fields fields, Completion done) {
    engine::RefPtr<GameNetworking> self(this);
    ensureRegistered([self, path, fields, done](const engine::HttpResponse& registration) {
        // When registration fails, the caller gets that answer as its own and the request itself
        // is not sent.
        if (!registration.isOk()) {
            if (done) done(registration);
            return;
        }
        // The identity is read now: a registration may have given the device a new one.
        Fields signedFields = fields;
        const std::string device = TournamentDevice::identifier();
        for (auto& [name, value] : signedFields)
            if (name == "uniqid" || name == "openid") value = device;
        // The time is read here, after any wait for the registration, so the signed stamp is that
        // of the actual sending.
        self->postTournament(path, signedBody(signedFields, TournamentDevice::secret(), engine::Clock::now()), done);
    });
}

// ==== Registration ============================================================================

void GameNetworking::ensureRegistered(Completion done) {
    // For a registered device the callback runs before this function returns; otherwise it runs
    // later. Callers must cope with both.
    if (TournamentDevice::isRegistered()) {
        engine::HttpResponse registered;
        registered.statusCode = 200;
        if (done) done(registered);
        return;
    }
    awaitingRegistration_.push_back(std::move(done));
    // Only the first waiter starts a registration; later ones find the list longer than one and
    // just wait. The callback is therefore added before the test.
    if (awaitingRegistration_.size() == 1) registerAs(TournamentDevice::identifier(), kRegistrationAttempts);
}

void GameNetworking::registerAs(const std::string& identifier, int attemptsLeft) {
    engine::RefPtr<GameNetworking> self(this);
    // This body goes out unsigned, since the device has no secret to sign with until the answer
    // brings one.
    const Fields fields{{"key", serviceKey()}, {"uniqid", identifier}, {"appid", kAppId}};
    postTournament(kRegisterPath, formEncode(fields), [self, identifier, attemptsLeft](const engine::HttpResponse& r) {
        // With two attempts, a first 409 registers a renewed identifier with one attempt left. A
        // second 409 falls through and reaches the waiting callers as a failure.
        if (r.statusCode == 409 && attemptsLeft > 1) {
            // The server holds this identifier with a secret this copy no longer has.
            engine::log("GameNetworking::registerAs the device identifier is taken; registering a new one");
            self->registerAs(TournamentDevice::renewedIdentifier(), attemptsLeft - 1);
            return;
        }
        engine::HttpResponse outcome = r;
        if (r.isOk()) {
            engine::Dictionary* root = engine::plist::readDictionaryFromText(r.body);
            const std::string secret = root ? root->valueForKey("DeviceSecret")->getString() : std::string();
            if (!TournamentDevice::adopt(identifier, secret)) {
                engine::log("GameNetworking::registerAs the answer holds no device secret");
                // The answer came in as a success, so its status is cleared; otherwise the waiting
                // calls would go on to sign without an adopted secret.
                outcome.statusCode = 0;
                outcome.error = "the registration answer holds no device secret";
            }
        }
        outcome.body.clear();  // the secret stays in the profile store only
        self->finishRegistration(outcome);
    });
}

void GameNetworking::finishRegistration(const engine::HttpResponse& response) {
    std::vector<Completion> waiting;
    // The list is emptied before any callback runs. A callback that calls ensureRegistered again
    // then starts a fresh registration if needed, and cannot change the vector being walked.
    waiting.swap(awaitingRegistration_);
    for (const Completion& done : waiting)
        if (done) done(response);
}

// ==== The calls ===============================================================================

void GameNetworking::reportScore(bool renameOnly, Completion done) {
    const User* profile = Game::sharedGame()->getUser();
    const engine::String* name = ZephConfig::sharedConfig()->getUserName();
    Fields id = identity();
    Fields fields{id[0], id[1]};
    fields.emplace_back("name", reportableName(name ? name->getString() : std::string()));
    fields.push_back(id[2]);
    fields.push_back(id[3]);
    fields.emplace_back("curbet", renameOnly || !profile ? "0" : wholeCoins(profile->getMatchModeBetCoins()));
    fields.emplace_back("curwin", renameOnly || !profile ? "0" : wholeCoins(profile->getMatchModeWinCoins()));
    // A rename has no run; a run that got no ticket is sent without one and refused.
    const std::string ticket = renameOnly ? std::string() : keptRunTicket();
    if (!ticket.empty()) fields.emplace_back("runid", ticket);
    postSigned(kReportScorePath, std::move(fields), std::move(done));
}

void GameNetworking::requestRank(Completion done) {
    postSigned(kGetRankPath, identity(), std::move(done));
}

void GameNetworking::requestWin(Completion done) {
    postSigned(kGetWinPath, identity(), std::move(done));
}

// The ticket is only handed over, not stored: the caller passes it to keepRunTicket. Any failure,
// or an id that is not 32 characters long, arrives as an empty string.
void GameNetworking::requestRunTicket(TicketCompletion done) {
    postSigned(kStartRunPath, identity(), [done](const engine::HttpResponse& response) {
        engine::Dictionary* root = response.isOk() ? engine::plist::readDictionaryFromText(response.body) : nullptr;
        std::string id = root ? root->valueForKey("RunID")->getString() : std::string();
        if (id.size() != 32) id.clear();
        if (id.empty()) engine::log("GameNetworking::requestRunTicket no ticket; this run cannot be reported");
        if (done) done(id);
    });
}

void GameNetworking::keepRunTicket(const std::string& runId) {
    SaveAppData::encodeString(runId, kRunTicketKey);
}

std::string GameNetworking::keptRunTicket() {
    return SaveAppData::decodeStringForKey(kRunTicketKey);
}

bool GameNetworking::refusesForGood(const engine::HttpResponse& response) {
    // These two answers end the retries at launch. Others, such as a 500 or a failed connection,
    // leave the run to be sent again.
    return response.statusCode == 401 || response.statusCode == 422;
}

void GameNetworking::uploadMatchScoreAtLaunch() {
    reportScore(false, [](const engine::HttpResponse& response) {
        User* profile = Game::sharedGame()->getUser();
        if (!profile) return;
        if (refusesForGood(response)) {
            engine::log("GameNetworking::uploadMatchScoreAtLaunch the server refused the run for good (%ld); dropped",
                        response.statusCode);
        }
        // The flag stays set only while another try makes sense: 200 and 422 clear it, 503 keeps
        // it. It is saved at once so the next launch sees the decision.
        profile->setisNeedUploadMatchScore(!response.isOk() && !refusesForGood(response));
        Game::sharedGame()->save();
    });
}

// Returns 0 for an unreadable answer, a missing or empty UserData, and a bonus that is negative or
// not finite, so callers need only test for more than zero.
double GameNetworking::prizeFromAnswer(const std::string& body) {
    engine::Dictionary* root = engine::plist::readDictionaryFromText(body);
    const engine::Dictionary* user = root ? root->dictionaryForKey("UserData") : nullptr;
    if (!user || user->count() == 0) return 0;
    const double bonus = user->valueForKey("UserBonus")->doubleValue();
    return std::isfinite(bonus) && bonus > 0 ? bonus : 0;
}

void GameNetworking::getMatchWinData() {
    engine::RefPtr<GameNetworking> self(this);
    requestWin([self](const engine::HttpResponse& response) {
        if (!response.isOk()) return;
        const double bonus = prizeFromAnswer(response.body);
        User* profile = Game::sharedGame()->getUser();
        // Without a profile the prize cannot be credited, so nothing is saved or shown.
        if (bonus <= 0 || !profile) return;
        profile->earnCoins(bonus);
        // Saved before anything is shown: the server reports each prize only once.
        Game::sharedGame()->save();
        Game::sharedGame()->refreshUserLabel();
        if (self->prizePresenter_) self->prizePresenter_(bonus);
    });
}
