// Particle systems from property lists: emission, the end of a timed system and its
// removal, and where free and relative particles go when the emitter moves.
#include <fstream>
#include <iterator>

#include "engine/core/Plist.h"
#include "engine/scene/ParticleSystem.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

// Writes particle property lists to disk, loads them and steps the director to see how many
// particles live and where they are drawn. smoke() produces the variants, with the duration and
// position type as parameters; a duration of -1 emits until the system is stopped. The timing
// checks rest on its numbers: 100 particles a second with a life of 0.5 s, give or take 0.1, and
// at most 50 at once. Tests that look at quads install a local recording renderer and detach it
// again before it goes out of scope.
class ParticleTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = runScene();
    }
    // A plist in the documented format.
    std::string smoke(const std::string& duration, const std::string& positionType = "free") {
        // The picture has to exist beside the property list, because the list names its texture by
        // file name alone.
        picture("smoke.png", 16, 16);
        // The parameters are part of the file name, so variants written in one test do not
        // overwrite each other.
        return writeFile("Smoke-" + duration + positionType + ".plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>totalParticles</key><string>50</string>
  <key>duration</key><string>)" + duration + R"(</string>
  <key>emissionRate</key><string>100</string>
  <key>life</key><string>0.5</string>
  <key>lifeVariance</key><string>0.1</string>
  <key>speed</key><string>0</string>
  <key>startSize</key><string>20</string>
  <key>endSize</key><string>4</string>
  <key>startColor</key><string>{1,0.5,0,1}</string>
  <key>textureFileName</key><string>smoke.png</string>
  <key>blendAdditive</key><string>1</string>
  <key>positionType</key><string>)" + positionType + R"(</string>
</dict></plist>)");
    }
    Scene* scene = nullptr;
};

TEST_F(ParticleTest, ReadsThePlistFormat) {
    ParticleSystem* system = ParticleSystem::create(smoke("0.3"));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 50u);
    EXPECT_FLOAT_EQ(system->getDuration(), 0.3f);
    EXPECT_TRUE(system->isBlendAdditive());
    EXPECT_NE(system->getTexture(), nullptr) << "the picture beside the plist";
    EXPECT_EQ(system->getPositionType(), ParticlePositionType::Free);
    // A file that cannot be read gives a null result instead of an empty system.
    EXPECT_EQ(ParticleSystem::create(dir.file("missing.plist")), nullptr);
}

TEST_F(ParticleTest, TimedSystemStopsEmittingAndRemovesItselfWhenTheLastParticleDies) {
    ParticleSystem* system = ParticleSystem::create(smoke("0.3"));
    system->setAutoRemoveOnFinish(true);
    system->setGravity({-60, 120});
    scene->addChild(system, 1);
    // After 0.2 s about 20 particles have been emitted and none has reached the shortest life of
    // 0.4 s. The wide bounds leave room for rounding in the emission.
    director().advance(0.2);
    EXPECT_TRUE(system->isActive());
    EXPECT_GT(system->getParticleCount(), 10u);
    EXPECT_LE(system->getParticleCount(), 50u);
    director().advance(0.2);
    // At 0.4 s the duration of 0.3 s is over, but the youngest particles are about 0.1 s old. The
    // node therefore has to stay in the scene to draw them.
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "still showing its last particles";
    // The last particle is born by 0.3 s and lives 0.6 s at most, so it is gone well before 1.4 s
    // and the system can leave the scene.
    director().advance(1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleTest, ForeverSystemKeepsItsCountBounded) {
    ParticleSystem* system = ParticleSystem::create(smoke("-1"));
    scene->addChild(system);
    // Three seconds are several lifetimes, so births and deaths have balanced. The rate times the
    // mean life is 100 * 0.5 = 50, which is also the cap.
    director().advance(3);
    EXPECT_TRUE(system->isActive());
    EXPECT_LE(system->getParticleCount(), 50u);
    EXPECT_GT(system->getParticleCount(), 30u);
    system->stopSystem();
    // One second is longer than the longest life of 0.6 s, so each particle left when emission
    // stopped has died.
    director().advance(1);
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "no auto-removal asked for";
}

// Particles that cover no pixel, fully faded or of no size, live on but hand the renderer
// nothing: a cascade of explosions would otherwise pay for thousands of empty quads.
TEST_F(ParticleTest, InvisibleParticlesAreNotDrawn) {
    // A case is one text replacement in the visible system's property list, so everything else
    // about the two systems stays equal.
    struct Case {
        const char* what;
        std::string from, to;
    };
    const Case cases[] = {
        {"faded", "<string>{1,0.5,0,1}</string>", "<string>{1,0.5,0,0}</string>"},
        {"no size", "<key>startSize</key><string>20</string>", "<key>startSize</key><string>0</string>"},
    };
    // Reads the generated list back as text to serve as the template for both cases.
    std::ifstream source(smoke("-1"));
    const std::string visible{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = visible;
        const size_t at = text.find(c.from);
        // If the template no longer contains the text to replace, the case would test a visible
        // system, so stop here.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        // The end size must become 0 too, otherwise the particles would grow from 0 towards 4 and
        // be visible on the way. The replaced text is 18 characters long.
        if (std::string(c.what) == "no size") text.replace(text.find("<string>4</string>"), 18, "<string>0</string>");
        scenetest::RecordingRenderer renderer;
        director().setRenderer(&renderer);
        ParticleSystem* system = ParticleSystem::create(writeFile(std::string("Invisible-") + c.what + ".plist", text));
        ASSERT_NE(system, nullptr);
        scene->addChild(system);
        director().advance(0.2);
        // Proves that there was something to skip; without living particles an empty call list
        // would mean nothing.
        EXPECT_GT(system->getParticleCount(), 10u) << "the particles live on";
        EXPECT_TRUE(renderer.calls.empty()) << renderer.calls.size() << " quads of invisible particles";
        system->removeFromParent();
        // The renderer is local to this round of the loop, so the director must let go of it
        // before it is destroyed.
        director().setRenderer(nullptr);
    }
}

TEST_F(ParticleTest, FreeParticlesStayBehindAMovingEmitterRelativeOnesFollowIt) {
    for (const char* type : {"free", "relative"}) {
        SCOPED_TRACE(type);
        scenetest::RecordingRenderer renderer;
        director().setRenderer(&renderer);
        ParticleSystem* system = ParticleSystem::create(smoke("-1", type));
        system->setPosition(100, 100);
        scene->addChild(system);
        // About ten particles appear in 0.1 s. They live at least 0.4 s, so they are still there
        // when the emitter has moved.
        director().advance(0.1);
        system->stopSystem();  // no new particles: watch the ones there are
        system->setPosition(400, 100);
        director().step(Director::kFixedStep);
        ASSERT_FALSE(renderer.calls.empty());
        // Vertices 0 and 3 are opposite corners, so their mean is the particle's centre, whatever
        // its size. With a speed of 0 the particle has not drifted, and the centre shows which
        // origin it follows: 100 where it was born or 400 where the emitter is now.
        float x = (renderer.calls[0].vertices[0].position.x + renderer.calls[0].vertices[3].position.x) / 2;
        if (std::string(type) == "free") {
            EXPECT_NEAR(x, 100, 1);
        } else {
            EXPECT_NEAR(x, 400, 1);
        }
        EXPECT_EQ(renderer.calls[0].blend, BlendMode::Additive);
        // Removes the system so that the next type starts with an otherwise empty scene and its
        // first call is its own.
        system->removeFromParent();
        director().setRenderer(nullptr);
    }
}

}  // namespace
