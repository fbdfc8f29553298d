#pragma once
// The offer of a rewarded advert: a title picture and a text picture on
// "rewardadtipsbg.png", a "no thanks" button on the left and a watch (or collect 2x)
// button on the right, over a transparent layer that takes every touch (-257,
// swallowing). Pressing a button plays "button.wav" and runs its callback; the
// dialog never closes itself, the handlers do (RewardAD::cleanWatchADTipsLayer).
//
// The callbacks are retained by the dialog; a screen that keeps the dialog in its own
// tree should hand in callbacks that do not retain the screen
// (ButtonCallback::createUnretained), or clear them before it goes.
//
// The text pictures say what is watched for ("Watch a video to ..."); an offer that
// doubles a prize already won shows that prize too (setPrizeText). The back key
// presses "no thanks", Enter the watch button.
//
// Node names: "adBackground", "adTitle", "adText", "adPrize", "adDoubleIcon", "adCancel",
// "adWatch".
#include <string>

#include "Classes/store/RewardADType.h"
#include "Classes/ui/ButtonCallback.h"
#include "Classes/ui/NoTouchLayer.h"

class WatchADTipsLayer : public NoTouchLayer {
public:
    static constexpr int kTouchPriority = -257;
    // nullptr for a type that has no offer, or when the pictures are missing.
    static WatchADTipsLayer* make(RewardADType type);
    ~WatchADTipsLayer() override;
    const char* getTypeName() const override { return "WatchADTipsLayer"; }

    RewardADType getType() const { return type_; }
    virtual ButtonCallback* getLBtCallback() const { return lBtCallback_.get(); }
    virtual void setLBtCallback(ButtonCallback* callback) { lBtCallback_ = callback; }
    virtual ButtonCallback* getRBtCallback() const { return rBtCallback_.get(); }
    virtual void setRBtCallback(ButtonCallback* callback) { rBtCallback_ = callback; }
    void setAllCallbackNULL();
    void shutOff();
    // A line under the title naming what is at stake ("Your prize: 300 coins").
    void setPrizeText(const std::string& text);
    bool closeByBackKey() override;
    bool pressByEnterKey() override;

    void actionLBt(engine::Ref* sender);
    void actionRBt(engine::Ref* sender);

    // The pictures of an offer; empty names for a type without one.
    struct Look {
        std::string rightButton, title, text;
        bool doubleIcon = false;
    };
    static Look lookFor(RewardADType type);

private:
    explicit WatchADTipsLayer(RewardADType type);
    bool buildUI();
    void runButton(const engine::RefPtr<ButtonCallback>& callback);

    RewardADType type_;
    engine::RefPtr<ButtonCallback> lBtCallback_;
    engine::RefPtr<ButtonCallback> rBtCallback_;
};
