// The back key in the lobby: it closes the pop-up on top first, one a press, and only
// with none left does the screen's own back go to the host ("keybackclicked", where the
// desktop asks whether to quit). A pop-up that must be answered keeps the key.
#include <gtest/gtest.h>

#include "Classes/lobby/HomeLayer.h"
#include "Classes/store/NewbiePackerLayer.h"
#include "Classes/ui/ButtonCallback.h"
#include "Classes/ui/TipsLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/KeypadDispatcher.h"
#include "tests/lobby/LobbyFixture.h"

namespace lobbytest {
namespace {

class BackKeyTest : public LobbyTest {
protected:
    void back() {
        engine::Director::shared().getKeypadDispatcher().dispatchBackClicked();
        advance(1.0 / 60);
    }
    bool shown(const std::string& name) {
        engine::Node* n = node(name);
        return n && n->isVisibleOnScreen();
    }
    size_t hostBacks() const { return host.count("easyJavaCall", "keybackclicked"); }
};

TEST_F(BackKeyTest, EachPressClosesTheTopPopUpAndOnlyThenReachesTheHost) {
    startGame();
    home()->actionSetting(nullptr);   // the settings
    home()->actionBuyCoins(nullptr);  // the shop over them
    TipsLayer* question = TipsLayer::make(TipsCancel, TipsNone, TipsOK);
    int cancelled = 0;
    question->setLBtCallback(ButtonCallback::createUnretained([&] {
        ++cancelled;
        question->shutOff();
    }));
    engine::RefPtr<TipsLayer> keep(question);
    home()->addChild(question, 6);  // a question over the shop
    advance(0.1);
    host.clear();

    back();
    EXPECT_EQ(cancelled, 1) << "the question on top answered Cancel";
    EXPECT_EQ(question->getParent(), nullptr);
    EXPECT_TRUE(shown("buyDialog")) << "the shop under it stays";
    back();
    EXPECT_FALSE(shown("buyDialog")) << "then the shop, as its close button";
    EXPECT_TRUE(shown("settingClose")) << "the settings under it stay";
    back();
    EXPECT_FALSE(shown("settingClose"));
    EXPECT_EQ(hostBacks(), 0u) << "no quit question while a pop-up was open";
    back();
    EXPECT_EQ(hostBacks(), 1u) << "with nothing open, the screen's own back";
}

TEST_F(BackKeyTest, OffersAndTheCollectionCloseAndAPopUpThatMustBeAnsweredKeepsTheKey) {
    startGame();
    home()->getNewbiePackerLayer()->popup(home(), 5);
    advance(0.6);
    host.clear();
    back();
    EXPECT_EQ(home()->getNewbiePackerLayer()->getParent(), nullptr) << "the offer closes";

    tapNode("cardCollection1");
    ASSERT_TRUE(shown("collectionBackground"));
    back();
    EXPECT_FALSE(shown("collectionBackground"));

    // A dialog with only an OK on it: the back key presses that OK.
    engine::RefPtr<TipsLayer> message(TipsLayer::make(TipsNone, TipsOK, TipsNone));
    message->setDefaultCBt(false);
    home()->addChild(message.get(), 6);
    back();
    EXPECT_EQ(message->getParent(), nullptr);

    // A dialog without buttons waits for its owner: the key goes nowhere else.
    TipsLayer* blocking = TipsLayer::make(TipsNone, TipsNone, TipsNone);
    engine::RefPtr<TipsLayer> keep(blocking);
    home()->addChild(blocking, 6);
    back();
    EXPECT_EQ(blocking->getParent(), home());
    EXPECT_EQ(hostBacks(), 0u) << "nothing reached the screen's back";
    blocking->removeFromParent();
    back();
    EXPECT_EQ(hostBacks(), 1u);
}

// A screen's own keys, as a machine screen has them (Space spins).
class ScreenKeys : public engine::KeypadDelegate {
public:
    bool keyPressed(engine::Key key) override {
        ++heard;
        return key == engine::Key::Space;
    }
    int heard = 0;
};

TEST_F(BackKeyTest, EnterPressesThePopUpsYesAndOtherKeysStopAtIt) {
    startGame();
    ScreenKeys screen;
    engine::KeypadDispatcher& keys = engine::Director::shared().getKeypadDispatcher();
    keys.addDelegate(&screen);
    int yes = 0, no = 0;
    engine::RefPtr<TipsLayer> question(TipsLayer::make(TipsCancel, TipsNone, TipsBuy));
    question->setLBtCallback(ButtonCallback::createUnretained([&] { ++no; }));
    question->setRBtCallback(ButtonCallback::createUnretained([&] {
        ++yes;
        question->shutOff();
    }));
    home()->addChild(question.get(), 6);
    advance(0.1);

    EXPECT_TRUE(keys.dispatchKey(engine::Key::Space)) << "taken at the pop-up";
    EXPECT_TRUE(keys.dispatchKey(engine::Key::Right));
    EXPECT_EQ(screen.heard, 0) << "no spin under a question";
    EXPECT_TRUE(keys.dispatchKey(engine::Key::Enter));
    EXPECT_EQ(yes, 1) << "Enter is the yes";
    EXPECT_EQ(no, 0);
    EXPECT_EQ(question->getParent(), nullptr);

    EXPECT_TRUE(keys.dispatchKey(engine::Key::Space)) << "with the pop-up gone the screen has its keys again";
    EXPECT_EQ(screen.heard, 1);
    keys.removeDelegate(&screen);
}

}  // namespace
}  // namespace lobbytest
