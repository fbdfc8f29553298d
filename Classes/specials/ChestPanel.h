#pragma once
// The panel under a chest won on the reels: "Win up to 1,000,000 coins and
// collections." with Cancel and Open (5 gems) or, while the day's free chests last and
// an advert is ready, the advert button in Open's place; after opening, the prize text
// and OK. The machine (Slot) decides what each button does; the panel only shows.
//
// Built once per visit on the slot screen at draw order 4, hidden, and reused for
// every chest of the visit.
//
// Node names: "chestPanel", "chestText", "chestMillion", "chestCancel", "chestOpen",
// "chestAdvert", "chestOK".
#include <functional>
#include <string>

#include "Classes/slot/ChestOffer.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

class ChestPanel : public ChestOffer {
public:
    static constexpr int kDrawOrder = 4;
    static constexpr float kWidth = 714;
    static constexpr float kHeight = 558;
    // Drawn at three quarters, the panel fits between the slot screen's top bar and its
    // bottom bar, so the balances and Spin stay in sight.
    static constexpr float kScale = 0.75f;
    // The gap in the text is where the yellow amount stands.
    static constexpr const char* kOfferText = "Win up to                   coins and collections.";

    // nullptr (logged) without a screen.
    static ChestPanel* make(engine::Node* screen, Handlers handlers);
    ~ChestPanel() override;

    // A closed chest: Cancel with Open, or with the advert button when one is offered.
    void prepare(bool advertOffered) override;
    // Places the panel at `centre`; after `delay` it shows and fades in over 0.5 s.
    void showAt(const engine::Vec2& centre, float delay) override;
    // The chest is open: the buttons of a closed chest go, the prize text comes.
    void showCoinsWon(int coins) override;
    void showItemWon() override;
    void showOK() override;
    void hide() override;
    bool isShown() const override;

    engine::Node* getPanel() const { return panel_.get(); }
    ShadowLabelTTF* getText() const { return text_.get(); }
    engine::Label* getMillion() const { return million_.get(); }
    engine::Node* getCancelButton() const { return cancel_.get(); }
    engine::Node* getOpenButton() const { return open_.get(); }
    engine::Node* getAdvertButton() const { return advert_.get(); }
    engine::Node* getOKButton() const { return ok_.get(); }

private:
    ChestPanel() = default;
    bool init(engine::Node* screen, Handlers handlers);
    engine::Node* addButton(const std::string& picture, const std::string& name, float fx, float fy,
                            std::function<void()> onPress);
    static void setShown(engine::Node* node, bool shown);
    void hideClosedChestButtons();

    engine::RefPtr<engine::Node> panel_;
    engine::RefPtr<ShadowLabelTTF> text_;
    engine::RefPtr<engine::Label> million_;
    engine::RefPtr<engine::Node> cancel_, open_, advert_, ok_;
};
