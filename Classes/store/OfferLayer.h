#pragma once
// What the starter pack and the two promotions share: a full-screen offer picture with
// its detail, a countdown, a close button and a buy button, over a dimmed layer that
// blocks the screen. Pressing anywhere on the picture buys too. Buying asks the host's
// store for the offer's product; the reward arrives later with the purchase report.
//
// The lobby builds its offers once, keeps them and shows one with popup(); close()
// only takes it off the screen so that it can be shown again.
//
// The price stands beside the buy button. The countdown shows, with its "ENDS IN"
// caption, only while it runs (the starter pack's); the promotions have none.
//
// Node names: "offerBackground", "offerDetail", "offerCountdown", "offerCountdownCaption",
// "offerPrice", "offerClose", "offerBuy", "offerBuyArea".
#include <string>

#include "Classes/ui/NoTouchLayer.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class Click;

class OfferLayer : public NoTouchLayer {
public:
    ~OfferLayer() override;

    // Adds the offer to `parent` at `z` and slides the picture down from above the
    // screen to its centre (0.5 s, ease back out).
    virtual void popup(engine::Node* parent, int z);
    // Removes the offer without clean-up, so it can be shown again.
    void close();
    // Sends "storeOpening" once per process, then asks the store for the product.
    void buy();
    // The countdown lets go of its label and timer (the lobby calls it before leaving).
    virtual void releaseObject();

    virtual std::string productId() const = 0;
    // Shows or hides the countdown and its caption.
    void showCountdown(bool shown);
    engine::Sprite* getBackground() const { return background_; }
    engine::Label* getCountdownLabel() const { return countdown_; }
    Click* getClock() const { return clock_.get(); }

    void actionClose(engine::Ref* sender);
    void actionBuy(engine::Ref* sender);
    // The back key closes the offer, as its close button does.
    bool closeByBackKey() override;

protected:
    OfferLayer();
    // Builds the elements with this detail picture; false when a picture is missing.
    bool buildUI(const std::string& detailPicture);

    engine::RefPtr<Click> clock_;

private:
    engine::Sprite* background_ = nullptr;  // children: kept by the scene graph
    engine::Label* countdown_ = nullptr;
    engine::Label* countdownCaption_ = nullptr;
};
