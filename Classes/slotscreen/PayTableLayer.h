#pragma once
// The machine's help, pushed over the slot screen: four pages turned with Prev and
// Next (or the Left and Right keys) - the pays of the nine ordinary symbols, the wild,
// scatter and bonus symbols, the paylines, and the game rules. Prev is off on page 1
// and Next on page 4; a press at either end does nothing and plays no sound. The back
// key goes back to the game.
#include <string>

#include "Classes/ui/DialogKeyHandler.h"
#include "engine/core/Value.h"
#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scene.h"

class Slot;

class PayTableLayer : public engine::LayerColor, public engine::KeypadDelegate, public DialogKeyHandler {
public:
    static constexpr float kWidth = 960;
    static constexpr float kHeight = 640;
    static constexpr int kPageTag = 1000;
    static constexpr int kButtonTag = 500;
    static constexpr int kPrevMenuTag = 600;
    static constexpr int kNextMenuTag = 601;

    static engine::Scene* scene(Slot* slot);
    static PayTableLayer* create(Slot* slot);
    const char* getTypeName() const override { return "PayTableLayer"; }
    void draw(engine::Renderer& renderer, const engine::DrawState& state) override;

    void backToGame(engine::Ref* sender = nullptr);
    void prev(engine::Ref* sender = nullptr);
    void next(engine::Ref* sender = nullptr);
    void loadViewByIndex(int index);

    virtual Slot* getCurSlot() const { return slot_.get(); }
    virtual void setCurSlot(Slot* slot);
    virtual engine::Node* getPaytableView(int index) const;
    virtual int getPaytableViewIndex() const { return index_; }
    virtual void setPaytableViewIndex(int index) { index_ = index; }
    virtual int getMaxIndex() const { return maxIndex_; }
    virtual void setMaxIndex(int count) { maxIndex_ = count; }
    bool isPrevEnabled() const { return prev_ && prev_->isEnabled(); }
    bool isNextEnabled() const { return next_ && next_->isEnabled(); }

    // Left turns back a page, Right on; the back key goes back to the game.
    bool keyPressed(engine::Key key) override;
    bool closeByBackKey() override;
    // The pay table is a screen of its own: its keys are its own (keyPressed).
    bool pressByEnterKey() override { return false; }
    bool keepsOtherKeys() const override { return false; }
    void onEnter() override;
    void onExit() override;

private:
    PayTableLayer();
    bool buildUI(Slot* slot);
    void loadView1();
    void loadView2();
    void loadView3();
    void loadView4();
    // A symbol picture with its pays for 5, 4, 3 and 2 of a kind.
    engine::Node* tableNode(int symbolID);
    // A payline number and its thumbnail.
    engine::Node* payLineNode(int lineID);
    void loadPayTable3ByKind(engine::Node* page, int lines);
    std::string payText(int symbolID, int count) const;
    engine::Label* text(engine::Node* page, const std::string& words, float size, const engine::Color3B& colour,
                        const engine::Vec2& topLeft, const std::string& font = "Arial", const engine::Size& box = {});

    engine::RefPtr<Slot> slot_;
    engine::RefPtr<engine::Node> views_[4];
    int index_ = 1;
    int maxIndex_ = 4;
    float thumbnailWidth_ = 150;             // the payline page's thumbnails, for its line count
    engine::MenuItemImage* prev_ = nullptr;  // children of their menus
    engine::MenuItemImage* next_ = nullptr;
};
