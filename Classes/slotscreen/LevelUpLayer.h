#pragma once
// The level-up dialog of the slot screen: the new level, its bonus coins (already
// paid by the machine), and the lobby machine the level opened when it is installed.
// Leaving may first offer an advert that pays the bonus a second time; once the
// offer was answered, no later level-up of the visit offers it again.
#include "Classes/store/LevelUpADScreen.h"
#include "Classes/ui/NoTouchLayer.h"
#include "engine/scene/GlyphLabel.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

class LevelUpLayer : public NoTouchLayer, public LevelUpADScreen {
public:
    static constexpr int kOfferDrawOrder = 99;

    static LevelUpLayer* make();
    const char* getTypeName() const override { return "LevelUpLayer"; }

    // Fills the dialog: level, coins, and `unlockIndex` (a position from 1 in the
    // lobby's base order) or -1.
    void setInfo(int level, int coins, int unlockIndex);
    void actionBackGame(engine::Ref* sender = nullptr);
    void levelupWatchADCallback(bool completed) override;
    void onLayerDidAppear() {}

    int getBonusCoins() const { return bonusCoins_; }
    bool isOfferUsed() const { return offerUsed_; }
    engine::GlyphLabel* getLevelLabel() const { return levelLabel_; }
    engine::Label* getCoinsLabel() const { return coinsLabel_; }
    engine::Label* getUnlockedCaption() const { return caption_; }
    engine::Sprite* getMachineIcon() const { return icon_; }

private:
    LevelUpLayer();
    bool buildUI();
    void refuseOffer();
    void watchOffer();
    void close();

    engine::GlyphLabel* levelLabel_ = nullptr;  // children: kept by the scene graph
    engine::Label* coinsLabel_ = nullptr;
    engine::Label* caption_ = nullptr;
    engine::Sprite* icon_ = nullptr;
    engine::Sprite* shines_[3] = {};
    int bonusCoins_ = 0;
    bool offerUsed_ = false;
};
