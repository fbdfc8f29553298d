#pragma once
// What the game does with the host's reports. The game registers one receiver with
// StoreEventHandler; the bridge never includes game code, so this is the seam.
#include <string>

class HostReports {
public:
    virtual ~HostReports() = default;

    // "watchAdComplete": the advert ended; watched means its parameter was exactly "true".
    virtual void advertFinished(bool watched) = 0;
    // "marketPurchase": a purchase (or an offer-wall reward) completed.
    virtual void marketItemPurchased(const std::string& productId) = 0;
    // "marketRefund": a purchase was refunded.
    virtual void marketItemRefunded(const std::string& productId) = 0;
};
