#pragma once
// The lobby's horizontal carousel of machine cards, in the registry's lobby order with
// the coming-soon card last. Only the cards near the view are drawn.
//
// Whole cards only: the carousel is a window as wide as the whole cards that fit the
// screen (two on a 1136-wide screen, three on 1344), centred, so no card is ever shown
// cut at an edge; after a drag or a flick it settles on whole cards (the scroll view
// snaps to the card width). Arrows beside the window page it one card at a time (the
// lobby's Left and Right keys too); each is dimmed at its end, both hidden when every
// card fits. The arrows never cover a card: where the margin beside the window is too
// narrow for them (three cards on 1344 leave 42 a side), the window is drawn smaller.
//
// Layout, with c cards (the machines and the coming-soon card) in a window w wide: when
// they all fit they are centred (left margin (w - 420 c) / 2), else they start at its
// left edge (margin 0); card i is centred at (m + 210 + 420 i, H / 2 + 20). The
// container is the window for cards that fit, else 420 c wide.
//
// Node names: "slotCarousel" (the engine scroll view), its container "slotCarouselCards",
// the arrows "carouselPrev" and "carouselNext".
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/ScrollView.h"

namespace engine {
class MenuItemImage;
}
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
    void showDownloadFailed(int slotID);
    // Brings that machine's card into the window, whole: leftmost of two, in the middle
    // of three (as far as the row allows), without animation.
    void scrollToSlotCard(int slotID);
    void hideAllMatchNormalButton();
    // Glides one card to the right (+1) or left (-1); false at that end.
    bool page(int direction);

    void scrollViewDidScroll(engine::ScrollView* view) override;

    HomeLayer* getHomeLayer() const { return home_; }
    engine::ScrollView* getScrollView() const { return view_.get(); }
    engine::Node* getContainer() const;
    const std::vector<engine::RefPtr<SlotCard>>& getCards() const { return cards_; }
    // The machine card of that number, or nullptr (never the coming-soon card).
    SlotCard* cardFor(int slotID) const;
    float getMargin() const { return margin_; }

    // How many whole cards fit a screen `width` wide (at least one), and the window.
    static int wholeCards(float width);
    static float windowWidth(float width);
    static float leftMargin(int cards, float window);
    // The window's drawn scale on a screen `width` wide: 1 where the arrows fit beside it.
    static float windowScale(float width);
    // The cards drawn at content offset x: indices k - 3 to k + 4.
    static int centreIndex(float offsetX, float window, float margin);

private:
    explicit SlotScrollView(HomeLayer* home);
    void build();
    void buildArrows();
    void updateVisibility(float offsetX);
    void updateArrows();

    HomeLayer* home_;  // owns the carousel
    engine::RefPtr<engine::ScrollView> view_;
    std::vector<engine::RefPtr<SlotCard>> cards_;
    engine::MenuItemImage* prev_ = nullptr;  // children of the home screen
    engine::MenuItemImage* next_ = nullptr;
    float margin_ = 0;
};
