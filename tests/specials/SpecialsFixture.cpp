/*
 * Builds a complete game world for each test: resource files on disk, a software canvas, a
 * headless director and a player with known balances. SetUp comes first, because it restores the
 * property lists that the configuration helpers then rewrite, and openMachine comes after those
 * helpers. From then on a test moves the game by stepping the director, through runUntil, advance
 * or tap. TearDown closes the machine, then detaches the engine's shared objects from the canvas
 * and rasterizer before those are destroyed.
 */
#include "tests/specials/SpecialsFixture.h"

#include <filesystem>

#include "Classes/content/CommonUtility.h"
#include "Classes/core/Game.h"
#include "Classes/core/GameHostReports.h"
#include "Classes/core/User.h"
#include "Classes/store/RewardAD.h"
#include "bridge/StoreEventHandler.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/MainThread.h"
#include "engine/core/Plist.h"
#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextRasterizer.h"
#include "engine/scene/TextureCache.h"

namespace specialstest {
namespace {

namespace fs = std::filesystem;
constexpr float kDesignWidth = 1136;
constexpr float kDesignHeight = 640;

// One resource tree for the program: links to the generated files, and copies of the
// property lists, which the tests rewrite and SetUp puts back.
testsupport::TempDir& worldDir() {
    // Created on first use and kept until the program ends, so the links and the unpacked machine
    // carry over from one test to the next.
    static testsupport::TempDir dir;
    return dir;
}
fs::path packagedDir() {
    return fs::path(worldDir().str()) / "res" / "iPhone";
}

// Runs before each test. Property lists are copied afresh, which undoes the rewrites of the test
// before; other entries are linked once and then left alone.
void installResources() {
    const fs::path generated = fs::path(QUILL_TEST_RESOURCE_DIR) / "iPhone";
    fs::create_directories(packagedDir());
    for (const auto& entry : fs::directory_iterator(generated)) {
        const fs::path target = packagedDir() / entry.path().filename();
        if (entry.path().extension() == ".plist") {
            // copy_file throws when the target exists, so the old copy has to go first.
            fs::remove(target);
            fs::copy_file(entry.path(), target);
        } else if (!fs::exists(fs::symlink_status(target))) {
            // symlink_status looks at the link itself, not at what it points to, so a link left by
            // an earlier test counts as present and is not created twice, which would throw.
            fs::create_symlink(entry.path(), target);
        }
    }
}

// Machine 1 unpacked once from its shipped package; each test's writable directory
// links to it (the game only reads a machine folder).
fs::path machineDir() {
    // The lambda runs on the first call only. The path is kept even when unpacking fails, so that
    // failure is reported once, in the first test that asks.
    static const fs::path dir = [] {
        const fs::path unpacked = fs::path(worldDir().str()) / "machines" / "Slot1";
        const bool ok = unzip((fs::path(QUILL_TEST_RESOURCE_DIR) / "iPhone" / "Slot1.zip").string(), unpacked.string());
        EXPECT_TRUE(ok) << "machine 1's package did not unpack";
        return unpacked;
    }();
    return dir;
}

}  // namespace

// A failed ASSERT leaves here early; gtest then skips the test body but still calls TearDown, so
// the clean-up has to cope with a screen or machine that was never made.
void SpecialsTest::SetUp() {
    installResources();
    engine::FileUtils& files = engine::FileUtils::shared();
    // Joined as plain text, unlike packagedDir, so this relies on str() ending with a separator.
    files.setResourceRoot(worldDir().str() + "res");
    files.setSearchPaths({"iPhone"});
    files.setWritablePath(writable.str());
    fs::create_directory_symlink(machineDir(), fs::path(writable.str()) / "Slot1");
    engine::SettingsStore::shared().open(writable.file("Settings.plist"));
    // Seeding again for each test keeps its draws independent of which tests ran before it.
    engine::Random::seed(20261223);
    engine::Clock::setFixed(1798000000);

    auto backend = std::make_unique<engine::SilentAudioBackend>();
    // The pointer is taken before the move because the engine owns the backend afterwards; it
    // stays usable until TearDown replaces the backend.
    audio = backend.get();
    engine::AudioEngine::shared().setBackend(std::move(backend));
    canvas = engine::SoftwareCanvas::create(static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight));
    ASSERT_TRUE(canvas) << "the software canvas needs SDL's software renderer";
    canvas->renderer().setDesignSize({kDesignWidth, kDesignHeight});
    // The factory belongs to the canvas, so the cache must let go of it before the canvas is
    // destroyed.
    engine::TextureCache::shared().setFactory(&canvas->renderer().textureFactory());
    text = std::make_unique<engine::TtfTextRasterizer>();
    engine::TextRasterizer::install(text.get());

    engine::Director& director = engine::Director::shared();
    director.reset();
    director.setFrameSize({kDesignWidth, kDesignHeight});
    director.setDesignResolutionSize({kDesignWidth, kDesignHeight});
    engine::Scene* scene = engine::Scene::create();
    director.runWithScene(scene);
    layer_ = engine::Node::create();
    layer_->setContentSize({kDesignWidth, kDesignHeight});
    scene->addChild(layer_.get());
    screen_ = std::make_unique<SpecialsScreen>(layer_.get());
    StoreEventHandler::setReceiver(&GameHostReports::shared());

    // The user belongs to the shared Game and outlives a single test, so every value set below is
    // written outright and not assumed to be at its default.
    User* user = player();
    ASSERT_NE(user, nullptr);
    setPlayer(1e6, 100);
    setMachineLevel(0);
    user->setUserLevel(1);
    user->setUserExp(0);
    user->setisNeedLevelUp(false);
    user->setisFirstOpenChest(false);
    user->setisFirstGetPatch(true);
    user->setnumOfDiamond(0);
    user->setuserBetInDiamondBonus(0);
    user->setbeginCollectDiamondTime(0);
    user->setuserBonusPoolSpinCount(0);
    // Changes each count by minus what is held: an item held 3 times gets -3 and ends at 0.
    for (int item = 1; item <= 5; ++item) user->modifSlotCollectionItem(1, -user->getSlotCollectionItem(1, item), item);
    RewardAD::sharedRewardAD()->setopenChestWatchADCount(0);
}

void SpecialsTest::TearDown() {
    closeMachine();
    // Queued work runs while the screen and director still exist; the lines below take them away.
    engine::MainThreadQueue::shared().drain();
    StoreEventHandler::setReceiver(nullptr);
    engine::Director& director = engine::Director::shared();
    director.reset();
    director.setRenderer(nullptr);
    screen_.reset();
    layer_ = nullptr;
    engine::SpriteFrameCache::shared().removeAllSpriteFrames();
    // Frames and textures go before the canvas, whose factory made the textures.
    engine::TextureCache::shared().removeAllTextures();
    engine::TextureCache::shared().setFactory(nullptr);
    engine::TextRasterizer::install(nullptr);
    text.reset();
    canvas.reset();
    engine::AudioEngine::shared().setBackend(nullptr);
    engine::Clock::setSource({});
}

// ---- Configuration -------------------------------------------------------------------------

engine::Dictionary* SpecialsTest::readPackaged(const std::string& name) {
    // Reads the test's own copy, including earlier rewrites, so several configuration calls add up
    // instead of undoing one another.
    engine::Dictionary* data = engine::plist::readDictionaryFromFile((packagedDir() / name).string());
    EXPECT_NE(data, nullptr) << name;
    return data;
}

void SpecialsTest::writePackaged(engine::Dictionary* data, const std::string& name) {
    ASSERT_TRUE(engine::plist::writeToFile(data, (packagedDir() / name).string())) << name;
}

// Reels 1, 2 and 3 have no symbol in common, so a line from the left already breaks at the second
// reel: 1, then 2. Symbols 6 and 7 are on both reels 4 and 5, which gives a run of two at most.
void SpecialsTest::writeQuietMachine() {
    engine::Dictionary* root = readPackaged("Slot1Data.plist");
    engine::Dictionary* level = root->dictionaryForKey("LEVEL");
    engine::Dictionary* reels = engine::Dictionary::create();
    const std::vector<std::vector<int>> strips = {{1, 1, 1}, {2, 2, 2}, {3, 4, 5}, {6, 7, 8}, {9, 6, 7}};
    for (size_t r = 0; r < strips.size(); ++r) {
        engine::Array* strip = engine::Array::create();
        for (int id : strips[r]) strip->addObject(engine::String::create(std::to_string(id)));
        reels->setObject(strip, "reel" + std::to_string(r + 1));
    }
    level->setObject(reels, "REELS");
    writePackaged(root, "Slot1Data.plist");
}

// Sets the chosen kind to 100 and the other three to 0. A name outside the list puts all four at
// 0.
void SpecialsTest::forceSpecial(const std::string& kind) {
    engine::Dictionary* special = readPackaged("SpecialWinData.plist");
    for (const char* each : {"Chest", "Puzzle", "Exp", "BONUS"})
        special->dictionaryForKey(each)->setString(kind == each ? "100" : "0", "OpenProbability");
    writePackaged(special, "SpecialWinData.plist");
}

// The kind must already have an entry in the packaged list; its other keys keep their values.
void SpecialsTest::setSpecialValue(const std::string& kind, const std::string& key, const std::string& value) {
    engine::Dictionary* special = readPackaged("SpecialWinData.plist");
    special->dictionaryForKey(kind)->setString(value, key);
    writePackaged(special, "SpecialWinData.plist");
}

void SpecialsTest::setSpecialArray(const std::string& kind, const std::string& key,
                                   const std::vector<std::string>& values) {
    engine::Dictionary* special = readPackaged("SpecialWinData.plist");
    engine::Array* array = engine::Array::create();
    for (const std::string& value : values) array->addObject(engine::String::create(value));
    special->dictionaryForKey(kind)->setObject(array, key);
    writePackaged(special, "SpecialWinData.plist");
}

// The multipliers are stored with the machine's level, not with the special-win data. Only this
// key is replaced, so the call combines with writeQuietMachine in either order.
void SpecialsTest::setTreasureMap(const std::vector<std::string>& multipliers) {
    engine::Dictionary* root = readPackaged("Slot1Data.plist");
    engine::Array* array = engine::Array::create();
    for (const std::string& value : multipliers) array->addObject(engine::String::create(value));
    root->dictionaryForKey("LEVEL")->setObject(array, "TreasureMap");
    writePackaged(root, "Slot1Data.plist");
}

// ---- Play ------------------------------------------------------------------------------------

Slot* SpecialsTest::openMachine(PlayType playType) {
    slot_ = Slot::makeWithSlotLayer(screen_.get(), 1, playType);
    if (!slot_) return nullptr;
    // A plain pointer that lets the screen pass a finished chest advert on to the machine;
    // closeMachine clears it before the machine is released.
    screen_->slot = slot_.get();
    slot_->loadAfterUIBuild();
    slot_->slotReadySpin();
    // Gives the machine up to ten seconds of game time to come to rest, since spin() refuses to
    // start before that.
    runUntilIdle(10);
    // The slot screen puts the pool under its top bar, at the right. It is built once
    // the first draw has landed, so its clock starts at the moment a test looks.
    screen_->pool = BonusPool::make(slot_.get());
    if (screen_->pool) {
        screen_->pool->setAnchorPoint({1, 1});
        // With the anchor at the top right corner, the pool's right edge lies at 1136 - 8 = 1128
        // and its top at 640 - 64 = 576.
        screen_->pool->setPosition(kDesignWidth - 8, kDesignHeight - 64);
        layer_->addChild(screen_->pool.get(), 4);
    }
    addBackdrop();
    // Drops the calls recorded while opening, so a test counts only what its own actions cause.
    screen_->clear();
    return slot_.get();
}

void SpecialsTest::addBackdrop() {
    // The machine's own background and the bars of the slot screen, so screenshots show
    // the special wins where a player sees them.
    struct Part {
        const char* frame;
        engine::Vec2 anchor, position;
        int z;
    };
    // Negative z puts the backgrounds behind the machine; the bars at 2 stay below the pool at 4.
    // The top bar hangs from y = 640 and the bottom bar stands on y = 0.
    const Part parts[] = {{"SlotSceneBottomView.png", {0.5f, 0.5f}, {kDesignWidth / 2, kDesignHeight / 2}, -2},
                          {"SlotSceneRightView.png", {0.5f, 0.5f}, {1043, 330}, -1},
                          {"SlotSceneTopBar.png", {0.5f, 1}, {kDesignWidth / 2, kDesignHeight}, 2},
                          {"SlotSceneBottomBar.png", {0.5f, 0}, {kDesignWidth / 2, 0}, 2}};
    for (const Part& part : parts) {
        // A picture that is not in the loaded frames is left out, and the test goes on without it.
        if (!engine::SpriteFrameCache::shared().hasSpriteFrame(part.frame)) continue;
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(part.frame);
        sprite->setAnchorPoint(part.anchor);
        sprite->setPosition(part.position);
        layer_->addChild(sprite, part.z);
    }
}

// May run with nothing open or a second time, because TearDown calls it even after a test has
// closed the machine itself. The pool goes first, as it was made from the machine.
void SpecialsTest::closeMachine() {
    if (screen_ && screen_->pool) {
        screen_->pool->releaseObject();
        screen_->pool->removeFromParent();
        screen_->pool = nullptr;
    }
    if (screen_) screen_->slot = nullptr;
    slot_ = nullptr;
}

bool SpecialsTest::spin() {
    // A refused press returns false and leaves the machine untouched. A true result means only
    // that the spin has begun; the caller still has to wait for its end.
    if (slot_->getstate() != SlotIdle) return false;
    slot_->slotSpin();
    return true;
}

// The limit is game time, not real time. The condition is checked before each step, so one that
// already holds costs no time, and once more after the last step.
bool SpecialsTest::runUntil(const std::function<bool()>& done, double seconds) {
    engine::Director& director = engine::Director::shared();
    for (double t = 0; t < seconds; t += engine::Director::kFixedStep) {
        if (done()) return true;
        director.step(engine::Director::kFixedStep);
    }
    return done();
}

void SpecialsTest::advance(double seconds) {
    engine::Director::shared().advance(seconds);
}

void SpecialsTest::tap(const engine::Vec2& point) {
    engine::TouchDispatcher& touches = engine::Director::shared().getTouchDispatcher();
    // Each tap is a new finger with its own id. One frame passes after the press and one after the
    // release, so a tap moves the game on by 2/60 of a second.
    const int id = nextTouchId_++;
    touches.touchBegan(id, point);
    advance(1.0 / 60);
    touches.touchEnded(id, point);
    advance(1.0 / 60);
}

engine::Node* SpecialsTest::find(const std::string& name) {
    // Looks only in the running scene: once another scene is pushed, nodes of the one below are
    // not found.
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    return scene ? scene->findDescendantByName(name) : nullptr;
}

void SpecialsTest::tap(const std::string& nodeName) {
    engine::Node* node = find(nodeName);
    // A failed ASSERT returns from this helper only; the test is marked as failed but carries on.
    ASSERT_NE(node, nullptr) << "no node named " << nodeName;
    // A menu is a full-screen layer; its one button is what a finger presses.
    if (dynamic_cast<engine::Menu*>(node) && !node->getChildren().empty()) node = node->getChildren().front().get();
    const engine::Rect box = node->getWorldBoundingBox();
    tap(engine::Vec2(box.midX(), box.midY()));
}

bool SpecialsTest::isShown(const std::string& name) {
    engine::Node* node = find(name);
    return node && node->isVisibleOnScreen();
}

int SpecialsTest::played(const std::string& name) const {
    int n = 0;
    // Matches the end of the file path, so a bare file name is enough; a longer name with the same
    // ending counts too. The size check keeps the subtraction from wrapping round when the path is
    // shorter than the name.
    for (const auto& event : audio->eventsOf(engine::SilentAudioBackend::Kind::PlayEffect))
        if (event.file.size() >= name.size() &&
            event.file.compare(event.file.size() - name.size(), name.size(), name) == 0)
            ++n;
    return n;
}

void SpecialsTest::screenshot(const std::string& name) {
    const fs::path dir = QUILL_TEST_SCREENSHOT_DIR;
    fs::create_directories(dir);
    engine::Director& director = engine::Director::shared();
    // The renderer is attached for this one draw, so ordinary steps spend no time on drawing.
    director.setRenderer(&canvas->renderer());
    director.drawScene();
    director.setRenderer(nullptr);
    EXPECT_TRUE(canvas->renderer().writePng((dir / (name + ".png")).string())) << name;
}

User* SpecialsTest::player() {
    return Game::sharedGame()->getUser();
}

void SpecialsTest::setPlayer(double coins, int gems) {
    User* user = player();
    // Pays the difference to the wanted balance: 1500 held and 1000 wanted pays 500, while 200
    // held pays -800, which adds coins.
    user->payCoins(user->getUserCoins() - coins);
    user->setuserGems(gems);
}

// Replaces the whole first entry, so the experience returns to 0 together with the level change.
void SpecialsTest::setMachineLevel(int level) {
    engine::Dictionary* entry = engine::Dictionary::create();
    entry->setString(std::to_string(level), "SlotLevel");
    entry->setString("0", "SlotExp");
    player()->getslotUpgradeArray()->replaceObjectAtIndex(0, entry);
}

}  // namespace specialstest
