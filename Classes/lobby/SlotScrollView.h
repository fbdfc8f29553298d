#pragma once
// The lobby's horizontal carousel of machine cards, in the registry's lobby order with
// the coming-soon card last. Only the cards near the view are drawn.
//
// Layout: with n machines on a screen W wide, the left margin is (W - 420 n) / 2 when
// n is below the whole number of cards that fit (W / 420), else 100; card i is centred
// at (m + 210 + 420 i, H / 2 + 20). The container is the visible size for a single
// machine, else (2 m + 420 (n + 1), H).
//
// Node name: "slotCarousel" (the engine scroll view), its container "slotCarouselCards".
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/ScrollView.h"

class HomeLayer;
class SlotCard;

class SlotScrollView : public engine::Ref, public engine::ScrollViewDelegate {
public:
    static SlotScrollView* make(HomeLayer* home);
    ~SlotScrollView() override;

    // Throws every card away and builds the carousel again from the registry and
    // the profile.
    void updateUI();
    void reloadSlotCard(int slotID);
    void setDownloadProgress(int slotID, int percent);
    // Puts that machine's card one card width from the left edge (the first card
    // leaves the carousel at its start).
    void scrollToSlotCard(int slotID);
    void hideAllMatchNormalButton();

    void scrollViewDidScroll(engine::ScrollView* view) override;

    HomeLayer* getHomeLayer() const { return home_; }
    engine::ScrollView* getScrollView() const { return view_.get(); }
    engine::Node* getContainer() const;
    const std::vector<engine::RefPtr<SlotCard>>& getCards() const { return cards_; }
    // The machine card of that number, or nullptr (never the coming-soon card).
    SlotCard* cardFor(int slotID) const;
    float getMargin() const { return margin_; }

    static float leftMargin(int machines, float width);
    // The cards drawn at content offset x: indices k - 3 to k + 4.
    static int centreIndex(float offsetX, float width, float margin);

private:
    explicit SlotScrollView(HomeLayer* home);
    void build();
    void updateVisibility(float offsetX);

    HomeLayer* home_;  // owns the carousel
    engine::RefPtr<engine::ScrollView> view_;
    std::vector<engine::RefPtr<SlotCard>> cards_;
    float margin_ = 100;
};
