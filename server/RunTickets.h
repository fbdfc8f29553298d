#pragma once
// Run tickets the server can check without having stored them: the ticket carries
// its own proof. A ticket is 32 lower-case hex digits:
//
//   8 digits   the issue time (Unix seconds), so tickets still sort by issue
//   8 digits   random, so two tickets of one device in one second differ
//   16 digits  the first 64 bits of HMAC-SHA256, under the server's ticket key, of
//              the 16 digits before them followed by the device id
//
// Why this split: the random part only has to keep one device's tickets of one second
// apart (a device gets at most a burst of 20 requests, so two of them collide with a
// chance of about 20^2 / 2^33, and a collision costs that player one report, never a
// wrong score). Every other bit goes to the MAC: forging a ticket means guessing 64
// bits online, one signed and rate-limited request a guess, and at a million guesses
// a second (far beyond the limits of every address a botnet has) even odds of one
// success take some 290,000 years. The MAC covers the device id, so a ticket counts
// for the device it was issued to only; the time and random digits cannot be edited.
//
// The key (32 bytes) is made once and kept in the store, so tickets outlive a restart
// and every server of one Redis accepts the others'. It is never logged or answered.
#include <cstdint>
#include <optional>
#include <string>

#include "server/TournamentStore.h"

namespace quillserver {

class RunTickets {
public:
    static constexpr size_t kKeyBytes = 32;

    // `key`: kKeyBytes raw bytes.
    explicit RunTickets(std::string key) : key_(std::move(key)) {}

    // A new ticket of `uid` issued at `now`; nothing (with a log line) when the
    // system's generator fails.
    std::optional<std::string> issue(const std::string& uid, int64_t now) const;
    // The ticket `id` stands for when it is one this key issued to `uid`, not reported
    // (the store knows what was); nothing for any other id: made up, edited, another
    // device's, or an older server's (stored) ticket.
    std::optional<RunTicket> verify(const std::string& id, const std::string& uid) const;

private:
    std::string mac(const std::string& issuedAndRandom, const std::string& uid) const;

    std::string key_;
};

}  // namespace quillserver
