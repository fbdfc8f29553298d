/*
 * Keeps one process-wide transfer policy behind a mutex and turns it into libcurl options. A
 * transfer takes a copy with current(), sets up its handle with applyTo(), and asks
 * isTooSlowOnAverage() while it runs. The copy needs no lock, and setCurrent() does not disturb
 * transfers already holding one.
 */
#include "engine/net/TransferPolicy.h"

#include <mutex>

namespace engine {
namespace {

// Function-local statics are built on first use, so the policy works even when called during
// static initialisation.
std::mutex& policyMutex() {
    static std::mutex m;
    return m;
}
TransferPolicy& storedPolicy() {
    static TransferPolicy p;
    return p;
}

}  // namespace

TransferPolicy TransferPolicy::current() {
    std::lock_guard lock(policyMutex());
    return storedPolicy();
}

void TransferPolicy::setCurrent(TransferPolicy policy) {
    std::lock_guard lock(policyMutex());
    storedPolicy() = std::move(policy);
}

void TransferPolicy::applyTo(CURL* handle, Redirects redirects) const {
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytesPerSecond);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // The first address may be http or https; the https-only rule below applies to redirect
    // targets alone.
    if (redirects == Redirects::None) {
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
        return;
    }
    // A server or CDN may move a file; follow a few redirects, but never down to
    // plain http (where the answer could be forged) nor to any other protocol.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
}

bool TransferPolicy::isTooSlowOnAverage(double elapsedSeconds, double receivedBytes) const {
    // With the defaults nothing is judged up to 30 s; at 31 s, 200000 bytes average about 6452 a
    // second, under 8192, so the transfer is too slow. A minimum of 0 or less turns the rule off.
    if (minAverageBytesPerSecond <= 0 || elapsedSeconds <= static_cast<double>(averageAfterSeconds)) return false;
    return receivedBytes / elapsedSeconds < static_cast<double>(minAverageBytesPerSecond);
}

std::string TransferPolicy::tooSlowReason() const {
    return "slower than " + std::to_string(minAverageBytesPerSecond) + " bytes a second on average after " +
           std::to_string(averageAfterSeconds) + " s";
}

void ensureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

}  // namespace engine
