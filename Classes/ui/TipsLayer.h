#pragma once
// The message dialog every screen reports and asks through: a title, a text and up to
// three image buttons (left, centre, right) on "DialogBg.png", over a transparent
// full-screen layer that blocks every touch (-257, swallowing). Its buttons are
// DialogMenus that register after the dialog, so they are asked before its blocker.
//
// Screens build their dialogs once, retain them and show one by adding it as a child
// (the slot screen at draw order 6); the button callbacks end with shutOff, which
// takes the dialog off the screen so it can be shown again. A one-off dialog uses
// showIn with setDefaultCBt(true): it slides in and slides out on its centre button.
// A screen clears the callbacks (setAllCallbackNULL) before it releases a kept dialog.
//
// The back key presses the left button (Cancel, No), or the centre one when it stands
// alone (OK); Enter presses the right button (OK, Buy, Quit), or the lone centre one. A
// dialog without the button a key would press keeps the key.
//
// Node names: "tipsBackground", "tipsTitle", "tipsText", "tipsLeft", "tipsCentre",
// "tipsRight" (the buttons).
#include <string>

#include "Classes/ui/ButtonCallback.h"
#include "Classes/ui/NoTouchLayer.h"
#include "Classes/ui/ShadowLabelTTF.h"
#include "Classes/ui/TipsType.h"
#include "engine/scene/NineSliceSprite.h"

class DialogMenu;

class TipsLayer : public NoTouchLayer {
public:
    static constexpr int kTouchPriority = -257;
    // The dialog with its buttons for the three kinds (TipsNone or above 5: no button).
    static TipsLayer* make(TipsType left, TipsType centre, TipsType right);
    const char* getTypeName() const override { return "TipsLayer"; }

    void setTitle(const std::string& text);
    void setTips(const std::string& text);

    virtual ButtonCallback* getLBtCallback() const { return lBtCallback_.get(); }
    virtual void setLBtCallback(ButtonCallback* callback) { lBtCallback_ = callback; }
    virtual ButtonCallback* getCBtCallback() const { return cBtCallback_.get(); }
    virtual void setCBtCallback(ButtonCallback* callback) { cBtCallback_ = callback; }
    virtual ButtonCallback* getRBtCallback() const { return rBtCallback_.get(); }
    virtual void setRBtCallback(ButtonCallback* callback) { rBtCallback_ = callback; }
    void setAllCallbackNULL();
    // The left or centre button closes the dialog: sliding out (true) or at once (false).
    void setDefaultLBt(bool slideOut);
    void setDefaultCBt(bool slideOut);

    // Adds the dialog to `parent` at `z` and slides the panel in from above the screen
    // (0.5 s, ease back out).
    void showIn(engine::Node* parent, int z);
    // Slides the panel out above the screen (0.5 s, ease back in), then shutOff.
    void showOut();
    // Removes the dialog from its parent at once, stopping its running actions.
    void shutOff();

    bool closeByBackKey() override;
    bool pressByEnterKey() override;

    // Button actions: "button.wav", then the button's callback when one is set.
    void actionLBt(engine::Ref* sender);
    void actionCBt(engine::Ref* sender);
    void actionRbt(engine::Ref* sender);

    engine::NineSliceSprite* getBackground() const { return background_; }
    ShadowLabelTTF* getTitleLabel() const { return title_.get(); }
    ShadowLabelTTF* getTipsLabel() const { return tips_.get(); }
    // The button group of a place, or nullptr where the kind is none.
    DialogMenu* getLeftButton() const { return left_; }
    DialogMenu* getCentreButton() const { return centre_; }
    DialogMenu* getRightButton() const { return right_; }

    // The picture of a button kind; empty for none.
    static std::string buttonImage(TipsType kind);

protected:
    TipsLayer(TipsType left, TipsType centre, TipsType right);
    bool buildUI();

private:
    DialogMenu* addButton(TipsType kind, float x, void (TipsLayer::*action)(engine::Ref*), const char* name);
    void runButton(const engine::RefPtr<ButtonCallback>& callback);

    TipsType leftKind_, centreKind_, rightKind_;
    engine::NineSliceSprite* background_ = nullptr;  // children: kept by the scene graph
    DialogMenu* left_ = nullptr;
    DialogMenu* centre_ = nullptr;
    DialogMenu* right_ = nullptr;
    engine::RefPtr<ShadowLabelTTF> tips_;
    engine::RefPtr<ShadowLabelTTF> title_;
    engine::RefPtr<ButtonCallback> lBtCallback_;
    engine::RefPtr<ButtonCallback> cBtCallback_;
    engine::RefPtr<ButtonCallback> rBtCallback_;
};
