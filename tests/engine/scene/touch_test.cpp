// Touch dispatch: asking order, claims and swallowing, changes during a dispatch, node
// gating; menus on top of it; the keypad.
#include <string>
#include <vector>

#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

// Feeds touches and keys straight into the director's dispatchers and checks who hears them, in
// which order, and who is left out. Small handlers either write to a shared log or keep counters,
// and their answer to a began touch or a key decides whether it goes on to the next one. A touch
// is tied together by its id: what a handler answers at its start settles whether it gets the
// later phases. Menus, toggles and layers are then tried on the same path inside a running scene,
// where being in the scene, visibility and priority decide who is asked.
class TouchTest : public scenetest::SceneTest {
protected:
    TouchDispatcher& touches() { return director().getTouchDispatcher(); }
    // Press and lift at one point with no frame stepped between them. A test that left an earlier
    // touch unfinished passes another id, so that the tap counts as a touch of its own.
    void tap(Vec2 p, int id = 1) {
        touches().touchBegan(id, p);
        touches().touchEnded(id, p);
    }
};

// Records the phases it sees as "<name>:<phase>"; claims when told to.
class Probe : public TouchHandler {
public:
    Probe(std::vector<std::string>& log, std::string name, bool claims = true)
        : log_(log), name_(std::move(name)), claims_(claims) {}
    bool onTouchBegan(Touch&) override {
        log_.push_back(name_ + ":began");
        // The hook runs after the phase is logged and before the answer is given, so a test can
        // add, remove or delete handlers while the dispatcher is still in the middle of asking.
        if (onBegan) onBegan();
        return claims_;
    }
    void onTouchMoved(Touch&) override { log_.push_back(name_ + ":moved"); }
    void onTouchEnded(Touch&) override { log_.push_back(name_ + ":ended"); }
    void onTouchCancelled(Touch&) override { log_.push_back(name_ + ":cancelled"); }
    std::function<void()> onBegan;

private:
    // Held by reference and shared by several probes, so one list shows the order between
    // handlers. The tests declare the log before the probes, which makes it outlive them.
    std::vector<std::string>& log_;
    std::string name_;
    bool claims_;
};

TEST_F(TouchTest, AskedInAscendingPriorityAndLaterRegistrationFirstAmongEquals) {
    std::vector<std::string> log;
    // All four refuse the touch. One that claimed and swallowed would end the asking, and the rest
    // of the order would not show.
    Probe dialog(log, "dialog", false), dialogButton(log, "button", false), menu(log, "menu", false),
        scroll(log, "scroll", false);
    touches().addHandler(&menu, -128, true);
    touches().addHandler(&scroll, 0, false);
    touches().addHandler(&dialog, -257, true);
    touches().addHandler(&dialogButton, -257, true);  // registered after its dialog
    touches().touchBegan(1, {0, 0});
    // The lowest number is asked first: -257, then -128, then 0. Of the two at -257, the button
    // was registered later and so comes before its dialog.
    EXPECT_EQ(log, (std::vector<std::string>{"button:began", "dialog:began", "menu:began", "scroll:began"}));
}

TEST_F(TouchTest, SwallowingClaimantStopsTheTouchThereOthersShareIt) {
    std::vector<std::string> log;
    Probe scroll(log, "scroll"), card(log, "card"), below(log, "below");
    // The last argument tells whether a claim swallows. The scroll probe claims without
    // swallowing, so the card at 1 is still asked; the card claims and swallows, so the probe at 2
    // hears nothing. Moves and the end then go to both claimants in the order in which they were
    // asked.
    touches().addHandler(&scroll, 0, false);
    touches().addHandler(&card, 1, true);
    touches().addHandler(&below, 2, true);
    touches().touchBegan(1, {0, 0});
    touches().touchMoved(1, {5, 0});
    touches().touchEnded(1, {5, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"scroll:began", "card:began", "scroll:moved", "card:moved", "scroll:ended",
                                             "card:ended"}));
}

TEST_F(TouchTest, OnlyClaimantsGetTheRestOfTheTouch) {
    std::vector<std::string> log;
    Probe passer(log, "passer", false), taker(log, "taker");
    // Registered as swallowing, yet it refuses the touch. Swallowing counts only together with a
    // claim, so the taker is still asked.
    touches().addHandler(&passer, -10, true);
    touches().addHandler(&taker, 10, true);
    touches().touchBegan(3, {0, 0});
    touches().touchCancelled(3, {0, 0});
    touches().touchEnded(3, {0, 0});  // already over: nobody hears it
    EXPECT_EQ(log, (std::vector<std::string>{"passer:began", "taker:began", "taker:cancelled"}));
}

TEST_F(TouchTest, RegistrationChangesDuringADispatchTakeEffectAfterIt) {
    std::vector<std::string> log;
    Probe first(log, "first", false), late(log, "late", false), removed(log, "removed", false);
    touches().addHandler(&first, 0, true);
    touches().addHandler(&removed, 5, true);
    // The two changes differ in timing. The added handler would come first at -100 but has to wait
    // for the next touch, while the removed one, not yet asked when it goes, is already skipped in
    // this dispatch.
    first.onBegan = [&] {
        touches().addHandler(&late, -100, true);
        touches().removeHandler(&removed);
    };
    touches().touchBegan(1, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"first:began"}));
    log.clear();
    // Without this the second touch would run the hook again and register the late probe a second
    // time.
    first.onBegan = nullptr;
    touches().touchBegan(2, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"late:began", "first:began"}));
    touches().removeHandler(&first);
    touches().removeHandler(&late);
}

TEST_F(TouchTest, HandlerDestroyedDuringADispatchGetsNothingMore) {
    std::vector<std::string> log;
    // Made with new because the other probe deletes it during the dispatch. The pointer dangles
    // afterwards, so only the log is read from then on.
    auto* doomed = new Probe(log, "doomed");
    Probe killer(log, "killer");
    // It has to claim without swallowing: the claim puts it among those due the end of the touch,
    // and sharing lets the killer be asked after it. The end must then skip the deleted claimant
    // and still reach the killer.
    touches().addHandler(doomed, 0, false);
    touches().addHandler(&killer, 1, true);
    killer.onBegan = [&] { delete doomed; };  // unregisters itself on destruction
    touches().touchBegan(1, {0, 0});
    touches().touchEnded(1, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"doomed:began", "killer:began", "killer:ended"}));
    touches().removeHandler(&killer);
}

// Claims a touch wherever it lands, with no look at the point, and counts it. This makes it fit to
// stand for a layer that blocks the screen.
class TouchLayer : public Layer {
public:
    bool onTouchBegan(Touch&) override { return ++began, true; }
    int began = 0;
};

TEST_F(TouchTest, LayerHandlersFollowRunningAndVisibility) {
    Scene* scene = runScene();
    auto* layer = new TouchLayer();
    layer->autorelease();
    // Enabled while outside any scene: the wish is remembered, and the layer is registered once it
    // enters the running scene.
    layer->setTouchEnabled(true);
    tap({1, 1});
    EXPECT_EQ(layer->began, 0) << "not running: not registered";
    Node* holder = Node::create();
    scene->addChild(holder);
    holder->addChild(layer);
    tap({1, 1});
    EXPECT_EQ(layer->began, 1);
    // The parent is hidden, not the layer, so the layer's own flag stays true and the ancestors
    // have to be looked at.
    holder->setVisible(false);
    tap({1, 1});
    EXPECT_EQ(layer->began, 1) << "an invisible ancestor hides the layer from touches";
    holder->setVisible(true);
    layer->removeFromParent();
    tap({1, 1});
    // No frame has been stepped since the layer was autoreleased, so it can still be read after
    // leaving its parent. The count of zero handlers below shows that it was unregistered and not
    // merely passed over.
    EXPECT_EQ(layer->began, 1);
    EXPECT_EQ(touches().handlerCount(), 0u);
}

class MenuTest : public TouchTest {
protected:
    void SetUp() override {
        TouchTest::SetUp();
        scene = runScene();
        normal = picture("button.png", 100, 50);
    }
    // Builds three separate sprites from one picture, since each is a node of its own and the
    // tests tell the states apart by comparing the sprite shown. The callback is copied into the
    // item, but whatever it captured by reference must live as long as the item can be pressed.
    MenuItemImage* button(std::function<void()> onPress) {
        return MenuItemImage::create(Sprite::create(normal), Sprite::create(normal), Sprite::create(normal),
                                     [onPress](MenuItem*) { onPress(); });
    }
    Scene* scene = nullptr;
    std::string normal;
};

TEST_F(MenuTest, PressEndingOnTheButtonActivatesItAndShowsThePressedPicture) {
    int presses = 0;
    MenuItemImage* item = button([&] { ++presses; });
    item->setPosition(200, 100);
    Menu* menu = Menu::create({item});
    scene->addChild(menu);
    // The point is 10 off the button's position in both directions, still inside its 100 by 50
    // area. The picture changes at the press, the callback waits for the lift.
    touches().touchBegan(1, {210, 110});
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->getShownImage(), item->getPressedImage());
    touches().touchEnded(1, {210, 110});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(item->getShownImage(), item->getNormalImage());

    tap({400, 400});
    EXPECT_EQ(presses, 1) << "outside the button";
}

TEST_F(MenuTest, DraggingOffCancelsAndDisabledButtonsIgnorePresses) {
    int presses = 0;
    MenuItemImage* item = button([&] { ++presses; });
    item->setPosition(200, 100);
    scene->addChild(Menu::create({item}));
    touches().touchBegan(1, {200, 100});
    // 300 to the side of a button 100 wide. The move already drops the selection, so the lift
    // finds nothing to activate.
    touches().touchMoved(1, {500, 100});
    EXPECT_FALSE(item->isSelected());
    touches().touchEnded(1, {500, 100});
    EXPECT_EQ(presses, 0);

    item->setEnabled(false);
    EXPECT_EQ(item->getShownImage(), item->getDisabledImage());
    tap({200, 100});
    EXPECT_EQ(presses, 0);
}

TEST_F(MenuTest, ButtonCallbackMayRemoveItsOwnMenu) {
    // Declared ahead of the button because the callback captures the variable itself and reads it
    // only at the tap, when it has been set.
    Menu* menu = nullptr;
    MenuItemImage* item = button([&] { menu->removeFromParent(); });
    menu = Menu::create({item});
    scene->addChild(menu);
    director().step(Director::kFixedStep);  // only the scene holds the menu now
    // The callback runs inside the menu's own touch handling and drops the last reference to it,
    // so the menu has to stay alive until that handling returns.
    tap({0, 0});
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(touches().handlerCount(), 0u);
}

TEST_F(MenuTest, DialogButtonsAtHigherPriorityWinOverABlockingLayerUnderThem) {
    int dialogPresses = 0, underPresses = 0;
    MenuItemImage* under = button([&] { ++underPresses; });
    scene->addChild(Menu::create({under}));
    auto* blocker = new TouchLayer();
    blocker->autorelease();
    blocker->setTouchPriority(-256);
    blocker->setTouchEnabled(true);
    scene->addChild(blocker);
    MenuItemImage* ok = button([&] { ++dialogPresses; });
    Menu* dialogMenu = Menu::create({ok});
    dialogMenu->setTouchPriority(-257);
    scene->addChild(dialogMenu);
    // Both buttons lie under this point. The dialog's menu at -257 is asked before the blocker at
    // -256 and takes the touch; the blocker's count of 1 after the second tap shows that the first
    // never got to it.
    tap({0, 0});
    EXPECT_EQ(dialogPresses, 1);
    tap({300, 300});
    EXPECT_EQ(blocker->began, 1);
    EXPECT_EQ(underPresses, 0) << "the blocking layer swallows what the dialog buttons leave";
}

TEST_F(MenuTest, ToggleMovesToTheNextStateBeforeItsCallback) {
    // An index that a toggle with two states cannot have, so a callback that never ran would show.
    size_t seen = 99;
    MenuItemToggle* toggle = nullptr;
    toggle =
        MenuItemToggle::create({button([] {}), button([] {})}, [&](MenuItem*) { seen = toggle->getSelectedIndex(); });
    // Starting at the last state makes the first tap wrap round: 1 to 0, then 0 to 1. The callback
    // sees the new index each time.
    toggle->setSelectedIndex(1);
    scene->addChild(Menu::create({toggle}));
    tap({0, 0});
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    tap({0, 0});
    EXPECT_EQ(seen, 1u);
}

// A drag-tolerant menu that ignores the system's cancellations, as the lobby's cards do.
class IgnoresCancels : public Menu {
public:
    // Left empty, so the menu's own cleanup after a cancelled touch does not run and the press
    // stays open.
    void onTouchCancelled(Touch&) override {}
};

TEST_F(MenuTest, MenuThatIgnoresACancelledTouchStillWorksForTheNextOne) {
    int presses = 0;
    auto* menu = new IgnoresCancels();
    menu->autorelease();
    menu->addItem(button([&] { ++presses; }));
    scene->addChild(menu);
    touches().touchBegan(1, {0, 0});
    touches().touchCancelled(1, {0, 0});
    // A new id while the first press was never closed. One press in total means that the cancelled
    // touch activated nothing and did not block this one.
    tap({0, 0}, 2);
    EXPECT_EQ(presses, 1);
}

// Also a Ref, so the dispatcher can keep it alive with a reference of its own. The delegates
// further down do not derive from Ref themselves and live on the stack, so their tests take them
// out before they end.
class BackKey : public Ref, public KeypadDelegate {
public:
    void keyBackClicked() override { ++back; }
    void keyMenuClicked() override { ++menu; }
    int back = 0, menu = 0;
};

TEST_F(TouchTest, KeypadDelegatesHearBackAndMenuAndAreKeptAlive) {
    auto* delegate = new BackKey();
    director().getKeypadDispatcher().addDelegate(delegate);
    delegate->release();  // the dispatcher keeps it
    director().getKeypadDispatcher().dispatchBackClicked();
    director().getKeypadDispatcher().dispatchMenuClicked();
    director().getKeypadDispatcher().dispatchBackClicked();
    EXPECT_EQ(delegate->back, 2);
    EXPECT_EQ(delegate->menu, 1);
    EXPECT_EQ(director().getKeypadDispatcher().delegateCount(), 1u);
}

class KeyTaker : public KeypadDelegate {
public:
    explicit KeyTaker(bool takes) : takes_(takes) {}
    // The key is noted before the answer, so a delegate that passes it on still shows that it was
    // asked.
    bool keyPressed(Key key) override {
        heard.push_back(key);
        return takes_;
    }
    std::vector<Key> heard;

private:
    bool takes_;
};

TEST_F(TouchTest, AKeyGoesToTheDelegateAddedLastFirstAndStopsWhereItIsTaken) {
    KeypadDispatcher& keys = director().getKeypadDispatcher();
    KeyTaker screen(true), dialog(true), overlay(false);
    keys.addDelegate(&screen);
    keys.addDelegate(&dialog);
    keys.addDelegate(&overlay);
    EXPECT_TRUE(keys.dispatchKey(Key::Space));
    EXPECT_EQ(overlay.heard, std::vector<Key>{Key::Space}) << "one that passes lets the key go on";
    EXPECT_EQ(dialog.heard, std::vector<Key>{Key::Space});
    EXPECT_TRUE(screen.heard.empty()) << "the dialog over the screen took it";
    keys.removeDelegate(&dialog);
    keys.removeDelegate(&screen);
    // Only the overlay is left and it passes everything, so the dispatcher answers false.
    EXPECT_FALSE(keys.dispatchKey(Key::Left)) << "no one took it";
    keys.removeAllDelegates();
}

// Counts the two rounds of the back key apart: the offer, which can be taken, and the plain call,
// which comes only when every offer was refused.
class BackTaker : public KeypadDelegate {
public:
    explicit BackTaker(bool takes) : takes_(takes) {}
    bool keyBackPressed() override {
        ++offered;
        return takes_;
    }
    void keyBackClicked() override { ++heard; }
    int offered = 0, heard = 0;

private:
    bool takes_;
};

TEST_F(TouchTest, TheBackKeyGoesToTheTopFirstAndToEveryoneOnlyWhenNoOneTookIt) {
    KeypadDispatcher& keys = director().getKeypadDispatcher();
    BackTaker screen(false), dialog(true), overlay(false);
    keys.addDelegate(&screen);
    keys.addDelegate(&dialog);
    keys.addDelegate(&overlay);
    EXPECT_TRUE(keys.dispatchBackClicked());
    EXPECT_EQ(overlay.offered, 1);
    EXPECT_EQ(dialog.offered, 1);
    EXPECT_EQ(screen.offered, 0) << "the dialog on top took it";
    EXPECT_EQ(screen.heard + dialog.heard + overlay.heard, 0) << "a key taken on top reaches no screen";

    keys.removeDelegate(&dialog);
    // Overlay and screen both refuse the offer, so the second round calls both of them, and the
    // result is false although both heard the key.
    EXPECT_FALSE(keys.dispatchBackClicked());
    EXPECT_EQ(screen.offered, 1);
    EXPECT_EQ(screen.heard, 1) << "with no one taking it, the screen's own back runs";
    EXPECT_EQ(overlay.heard, 1);
    keys.removeAllDelegates();
}

TEST(KeyNames, TheScriptAndOptionNamesOfTheKeys) {
    const std::pair<const char*, Key> names[] = {
        {"enter", Key::Enter}, {"space", Key::Space}, {"left", Key::Left}, {"right", Key::Right}};
    for (const auto& [name, key] : names) {
        Key read = Key::Enter;
        EXPECT_TRUE(keyFromName(name, read)) << name;
        EXPECT_EQ(read, key) << name;
    }
    Key read = Key::Enter;
    // Names match by exact case: "space" is known, "Space" is not.
    for (const char* bad : {"", "Space", "up", "back"}) EXPECT_FALSE(keyFromName(bad, read)) << bad;
}

}  // namespace
