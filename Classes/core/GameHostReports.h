#pragma once
// The game's answer to the host's reports (registered with StoreEventHandler at
// start-up): a purchase is granted by the game context and the balances refreshed; a
// refund only refreshes them; an advert's end goes to the rewarded-advert coordinator,
// which installs itself with setAdvertHandler.
#include <functional>
#include <string>

#include "bridge/HostReports.h"

class GameHostReports : public HostReports {
public:
    static GameHostReports& shared();

    void advertFinished(bool watched) override;
    void marketItemPurchased(const std::string& productId) override;
    void marketItemRefunded(const std::string& productId) override;

    using AdvertHandler = std::function<void(bool watched)>;
    void setAdvertHandler(AdvertHandler handler) { advertHandler_ = std::move(handler); }

private:
    AdvertHandler advertHandler_;
};
