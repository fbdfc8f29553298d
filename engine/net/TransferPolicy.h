#pragma once
// How every transfer of the process talks to servers: TLS verification is always
// on (certificate and host name); a private server is trusted through a CA file;
// a transfer that stalls below a minimum speed for too long is ended, so a dead
// connection never blocks a queue for ever, and so is one that is too slow on
// average once its first half minute is over, so a trickle that keeps just above the
// stall limit ends too (the transfer's progress callback asks isTooSlowOnAverage).
// A transfer follows at most five
// redirects, and only to https: addresses, so an answer can never move it to plain
// http or a local file; one that must not move at all follows none (a 3xx answer
// then arrives as it is).
//
// One policy for the whole process, read by the HTTP client and the package
// downloader each time a transfer starts; it may be changed from any thread.
#include <curl/curl.h>

#include <string>

namespace engine {

enum class Redirects { HttpsOnly, None };

struct TransferPolicy {
    static constexpr long kMaxRedirects = 5;

    // Extra trust anchors (PEM); empty means the system's store only.
    std::string caFile;
    long connectTimeoutSeconds = 20;
    // A transfer slower than this many bytes a second ...
    long lowSpeedBytesPerSecond = 1024;
    // ... for this many seconds in a row fails.
    long lowSpeedSeconds = 30;
    // A transfer slower on average than this many bytes a second ...
    long minAverageBytesPerSecond = 8 * 1024;
    // ... once this many seconds have passed since it started fails.
    long averageAfterSeconds = 30;

    static TransferPolicy current();
    static void setCurrent(TransferPolicy policy);

    // Sets verification, the CA file, the time limits, the redirect rule and no
    // signals on a handle (transfers run off the main thread, where signals cannot
    // be used).
    void applyTo(CURL* handle, Redirects redirects = Redirects::HttpsOnly) const;

    // The average-speed rule for a transfer that has run `elapsedSeconds` and
    // received `receivedBytes`.
    bool isTooSlowOnAverage(double elapsedSeconds, double receivedBytes) const;
    // Why such a transfer failed, for its log line and error text.
    std::string tooSlowReason() const;
};

// Initialises libcurl once for the process (safe to call from any thread).
void ensureCurlInitialised();

}  // namespace engine
