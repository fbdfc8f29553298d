// The script driver on the headless platform with the engine showcase.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/FileUtils.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/TextureCache.h"
#include "host/DesktopPlatform.h"
#include "host/ScriptRunner.h"
#include "tests/engine/host/ShowcaseScene.h"
#include "tests/support/TempDir.h"

namespace {

using host::ScriptRunner;

TEST(ScriptParseTest, RefusesAnUnknownOrMalformedCommandNamingItsLine) {
    const std::pair<const char*, const char*> bad[] = {
        {"wait 1\njump 3\n", "script line 2"},
        {"wait soon", "script line 1"},
        {"tap", "script line 1"},
        {"key home", "script line 1"},
        {"key space bar", "script line 1"},
        {"key", "script line 1"},
        {"shot", "script line 1"},
        {"dump now", "script line 1"},
        {"tapshot 10", "script line 1"},
        {"tapshot name", "script line 1"},
        {"type", "script line 1"},
        {"type ", "script line 1"},
        {"waitfor", "script line 1"},
        {"waitfor banner soon", "script line 1"},
        {"waitfor banner 2 3", "script line 1"},
    };
    for (const auto& [text, where] : bad) {
        ScriptRunner runner;
        std::string error;
        EXPECT_FALSE(runner.parse(text, error)) << text;
        EXPECT_NE(error.find(where), std::string::npos) << error;
        // A refusal leaves no commands at all, not even the valid "wait 1" read before the bad
        // line, so half a script can never run.
        EXPECT_TRUE(runner.commands().empty());
    }
}

TEST(ScriptParseTest, ReadsEveryCommandAndSkipsCommentsAndBlankLines) {
    ScriptRunner runner;
    std::string error;
    ASSERT_TRUE(
        runner.parse("# warm up\nwait 0.5\n\ntap showcase.spin\ntap 10 20.5  # a point\nkey back\nkey escape\nkey space\n"
                     "background\nforeground\nshot a.png\ndump\n",
                     error))
        << error;
    using K = ScriptRunner::Kind;
    std::vector<K> kinds;
    for (const auto& c : runner.commands()) kinds.push_back(c.kind);
    // Ten commands come out of twelve lines, since the comment and the blank line give none. "key
    // back" and "key escape" become the same kind, while "key space" keeps its key in a field of
    // its own.
    EXPECT_EQ(kinds, (std::vector<K>{K::Wait, K::TapName, K::TapPoint, K::KeyBack, K::KeyBack, K::Key, K::Background,
                                     K::Foreground, K::Shot, K::Dump}));
    EXPECT_EQ(runner.commands()[5].key, engine::Key::Space);
    EXPECT_EQ(runner.commands()[2].point, (engine::Vec2{10, 20.5f}));
    EXPECT_EQ(runner.commands()[0].line, 2);
}

// Gives each test a headless platform and a freshly built showcase scene. The director, texture
// cache and audio engine are shared by the whole process, so both SetUp and TearDown clear state
// that would otherwise leak from one test into the next.
class ScriptRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::shared().setResourceRoot(dir.path().string());
        auto silent = std::make_unique<engine::SilentAudioBackend>();
        // The plain pointer is taken before the move empties the unique_ptr. It lets a test read
        // the recorded sounds and must not be used after TearDown replaces the backend.
        sounds = silent.get();
        engine::AudioEngine::shared().setBackend(std::move(silent));
        engine::Director::shared().reset();
        host::DesktopPlatform::Config config;
        config.headless = true;
        platform = host::DesktopPlatform::create(config);
        ASSERT_TRUE(platform);
        // The design size is set before the scene is created, and it equals the 1136 x 640 frame,
        // so design units and picture pixels have the same scale.
        engine::Director::shared().setDesignResolutionSize({1136, 640});
        engine::Director::shared().runWithScene(host::ShowcaseScene::create());
    }
    // The scene and the cached textures go first, while the platform they were drawn with still
    // exists; only then is the platform destroyed.
    void TearDown() override {
        engine::Director::shared().reset();
        engine::TextureCache::shared().removeAllTextures();
        platform.reset();
        engine::AudioEngine::shared().setBackend(nullptr);
    }
    // Parses and runs one script. The runner is new on each call but the scene is not, so a second
    // call carries on from the taps and frames of the first. A parse failure returns before output
    // is touched; a failure during the run still hands over whatever was written until then.
    bool run(const std::string& script, std::string& output, std::string& error) {
        ScriptRunner runner;
        if (!runner.parse(script, error)) return false;
        std::ostringstream out;
        bool ok = runner.run(*platform, out, error);
        output = out.str();
        return ok;
    }
    testsupport::TempDir dir;
    engine::SilentAudioBackend* sounds = nullptr;
    std::unique_ptr<host::DesktopPlatform> platform;
};

TEST_F(ScriptRunTest, TappingTheButtonRunsItsCallbackAndTheDumpShowsIt) {
    std::string output, error;
    ASSERT_TRUE(run("wait 0.2\ntap showcase.spin\ntap showcase.spin\ndump\n", output, error)) << error;
    EXPECT_NE(output.find("\"name\":\"showcase.taps\",\"class\":\"Label\""), std::string::npos) << output;
    EXPECT_NE(output.find("\"text\":\"Taps: 2\""), std::string::npos) << output;
    // Every line is one node; the scene itself comes first at depth 0.
    std::istringstream lines(output);
    std::string first;
    std::getline(lines, first);
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(first.rfind("{\"depth\":0,", 0), 0u) << first;
    // The button's press played its click.
    auto clicks = sounds->eventsOf(engine::SilentAudioBackend::Kind::PlayEffect);
    // One sound for each of the two taps: a missing or doubled click would change the count.
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_NE(clicks[0].file.find("button.wav"), std::string::npos);
}

TEST(ScriptParseTest, TypeKeepsTheRestOfTheLineAndTapshotTakesPicturePixels) {
    ScriptRunner runner;
    std::string error;
    ASSERT_TRUE(runner.parse("type Ada  Lovelace\ntapshot 100 40\n", error)) << error;
    ASSERT_EQ(runner.commands().size(), 2u);
    EXPECT_EQ(runner.commands()[0].kind, ScriptRunner::Kind::Type);
    EXPECT_EQ(runner.commands()[0].text, "Ada  Lovelace") << "spaces inside the text stay";
    // Picture pixels get a kind of their own, apart from the design points of "tap 10 20.5",
    // because their y runs the other way and must be converted before the tap.
    EXPECT_EQ(runner.commands()[1].kind, ScriptRunner::Kind::TapPicture);
}

TEST_F(ScriptRunTest, APointInScreenshotPixelsIsTheSameTapAsItsDesignPoint) {
    engine::Node* spin = engine::Director::shared().getRunningScene()->findDescendantByName("showcase.spin");
    ASSERT_NE(spin, nullptr);
    const engine::Rect box = spin->getWorldBoundingBox();
    // y up in the design, y down in the picture of the 1136 x 640 frame.
    const engine::Vec2 pixel(box.midX(), 640 - box.midY());
    // Only y changes here, as the scales are equal: a design y of 100 is picture row 540, and 640
    // - 540 gives 100 again.
    EXPECT_EQ(ScriptRunner::pictureToDesign(pixel), (engine::Vec2{box.midX(), box.midY()}));
    std::string output, error;
    char script[96];
    std::snprintf(script, sizeof script, "tapshot %.1f %.1f\ndump\n", pixel.x, pixel.y);
    ASSERT_TRUE(run(script, output, error)) << error;
    EXPECT_NE(output.find("\"text\":\"Taps: 1\""), std::string::npos) << "the picture's pixel hit the button";
    // The count is still 1 from the run above, so an unchanged 1 means this tap missed. Pixel 8, 8
    // is the design point 8, 632, near the top left.
    ASSERT_TRUE(run("tapshot 8 8\ndump\n", output, error)) << error;
    EXPECT_NE(output.find("\"text\":\"Taps: 1\""), std::string::npos) << "a corner of the picture hit nothing";
}

TEST_F(ScriptRunTest, TypeFillsTheFieldWithTheKeyboardAndEnterEndsTheEntry) {
    engine::EditBox* box = engine::EditBox::create({300, 60}, nullptr);
    box->setMaxLength(10);
    box->setName("field");
    box->setPosition(568, 500);
    engine::Director::shared().getRunningScene()->addChild(box);
    std::string done;
    box->setDoneCallback([&](engine::EditBox* b) { done = b->getText(); });
    std::string output, error;
    // This has to come before the field is tapped: typing needs a field that is being edited, and
    // the run fails if there is none.
    EXPECT_FALSE(run("type nobody listens\n", output, error)) << "no field has the keyboard yet";
    EXPECT_NE(error.find("no field has the keyboard"), std::string::npos) << error;
    ASSERT_TRUE(run("tap field\ntype Ada\nkey space\ntype Lovelace\nkey enter\n", output, error)) << error;
    // "Ada" and the space take 4 of the 10 characters, which leaves room for "Lovela"; the final
    // "ce" is dropped and the run still succeeds.
    EXPECT_EQ(box->getText(), "Ada Lovela") << "the field's limit holds for typed text";
    EXPECT_EQ(done, "Ada Lovela") << "enter is the keyboard's Done";
    EXPECT_FALSE(box->isEditing());
}

TEST_F(ScriptRunTest, TimeRunsInFixedFramesSoRunsRepeat) {
    std::string output, error;
    uint64_t before = engine::Director::shared().getFrameCount();
    ASSERT_TRUE(run("wait 1.5\n", output, error)) << error;
    // A wait is counted in frames of a sixtieth of a second, so 1.5 seconds is 90 frames however
    // fast the machine is.
    EXPECT_EQ(engine::Director::shared().getFrameCount() - before, 90u);
}

TEST_F(ScriptRunTest, TappingANameNoPlayerCanSeeFailsTheRun) {
    engine::Node* spin = engine::Director::shared().getRunningScene()->findDescendantByName("showcase.spin");
    ASSERT_NE(spin, nullptr);
    // Hiding the parent leaves the button's own flag alone, so the tap is refused only if
    // visibility is judged through the ancestors as well.
    spin->getParent()->setVisible(false);  // the menu hides, the button inside it too
    std::string output, error;
    EXPECT_FALSE(run("tap showcase.spin\n", output, error));
    EXPECT_NE(error.find("not visible"), std::string::npos) << error;
    EXPECT_FALSE(run("wait 0.1\ntap no.such.button\ndump\n", output, error));
    EXPECT_NE(error.find("script line 2"), std::string::npos) << error;
    EXPECT_TRUE(output.empty());  // the run stopped before the dump
}

// waitfor runs frames until the node shows, no longer, and fails the run at its limit.
TEST_F(ScriptRunTest, WaitForRunsUntilTheNodeShowsAndFailsAtItsLimit) {
    engine::Node* spin = engine::Director::shared().getRunningScene()->findDescendantByName("showcase.spin");
    ASSERT_NE(spin, nullptr);
    engine::Node* menu = spin->getParent();
    // The menu is hidden before its action starts, and the action has to keep advancing while the
    // menu is invisible, or the Show would never come.
    menu->setVisible(false);
    // The button's menu comes back half a second in.
    menu->runAction(engine::Sequence::create({engine::DelayTime::create(0.5f), engine::Show::create()}));
    engine::Director& director = engine::Director::shared();
    std::string output, error;
    const uint64_t before = director.getFrameCount();
    ASSERT_TRUE(run("waitfor showcase.spin 2\ntap showcase.spin\ndump\n", output, error)) << error;
    const uint64_t waited = director.getFrameCount() - before;
    // Half a second is 30 frames. With the tap's two that makes 32, and the upper bound leaves
    // three to spare, far below the 120 frames of the two-second limit.
    EXPECT_GE(waited, 30u);
    EXPECT_LE(waited, 35u) << "no longer than it took, and the tap's two frames";
    EXPECT_NE(output.find("\"text\":\"Taps: 1\""), std::string::npos) << "it was tapped once shown";

    // Hidden again, this time with no action to bring it back, so only the limit can end the wait.
    menu->setVisible(false);
    const uint64_t start = director.getFrameCount();
    EXPECT_FALSE(run("waitfor showcase.spin 0.5\ndump\n", output, error));
    EXPECT_NE(error.find("script line 1"), std::string::npos) << error;
    EXPECT_NE(error.find("showcase.spin"), std::string::npos) << error;
    EXPECT_EQ(director.getFrameCount() - start, 30u) << "half a second of frames, then the run fails";
    EXPECT_TRUE(output.empty());
}

TEST_F(ScriptRunTest, ShotWritesTheFrameAndBackgroundPausesTheGame) {
    std::string output, error;
    std::string shot = dir.file("frame.png");
    // The script's background and foreground commands reach the game through these hooks. SetUp
    // installs none, so the test supplies the pause and resume that it then checks.
    platform->hooks().background = [] { engine::Director::shared().pause(); };
    platform->hooks().foreground = [] { engine::Director::shared().resume(); };
    ASSERT_TRUE(run("wait 0.1\nshot " + shot + "\nbackground\n", output, error)) << error;
    // file_size throws when the file does not exist, so a picture that was never written fails the
    // test as surely as one that is too small.
    EXPECT_TRUE(std::filesystem::file_size(shot) > 1000);
    EXPECT_TRUE(engine::Director::shared().isPaused());
    ASSERT_TRUE(run("foreground\n", output, error));
    EXPECT_FALSE(engine::Director::shared().isPaused());
    // The folder does not exist, so the picture cannot be written, and that must fail the run
    // instead of passing silently.
    EXPECT_FALSE(run("shot " + dir.file("no/such/dir/frame.png") + "\n", output, error));
}

}  // namespace
