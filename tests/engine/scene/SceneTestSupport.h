#pragma once
// Shared pieces of the scene suites: a renderer that records what it is handed, a
// texture factory that needs no image decoder, and a fixture that gives every test a
// fresh director, a fixed seed and a fixed clock.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParticleCache.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextRasterizer.h"
#include "engine/scene/TextureCache.h"
#include "tests/support/TempDir.h"

namespace scenetest {

struct DrawCall {
    engine::Texture* texture;
    std::vector<engine::Vertex> vertices;
    std::vector<uint16_t> indices;
    engine::BlendMode blend;
    std::vector<engine::Rect> clips;  // the clip stack when it was drawn
};

class RecordingRenderer : public engine::Renderer {
public:
    void beginFrame(engine::Color4B) override {
        calls.clear();
        ++frames;
    }
    void endFrame() override {}
    void drawTriangles(engine::Texture* texture, const engine::Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount, engine::BlendMode blend) override {
        calls.push_back({texture, {vertices, vertices + vertexCount}, {indices, indices + indexCount}, blend, clips});
    }
    void pushClip(const engine::Rect& rect) override {
        clips.push_back(rect);
        clipHistory.push_back(rect);
    }
    void popClip() override { clips.pop_back(); }

    std::vector<DrawCall> calls;
    std::vector<engine::Rect> clips;
    std::vector<engine::Rect> clipHistory;
    int frames = 0;
};

// "Pictures" are text files holding "W H"; enough for the scene graph, which only
// needs their sizes.
class SizeTextureFactory : public engine::TextureFactory {
public:
    engine::Texture* loadTexture(const std::string& fullPath) override {
        std::ifstream in(fullPath);
        int w = 0, h = 0;
        if (!(in >> w >> h) || w <= 0 || h <= 0) return nullptr;
        ++loads;
        return new engine::Texture(w, h);
    }
    engine::Texture* createTexture(int width, int height, const uint8_t*) override {
        return new engine::Texture(width, height);
    }
    int loads = 0;
};

// Renders every text as a box of 10 x 20 pixels a character, counting the calls.
class BoxRasterizer : public engine::TextRasterizer {
public:
    bool rasterize(const engine::TextRequest& request, engine::TextImage& image) override {
        ++calls;
        last = request;
        image.width = request.box.width > 0 ? int(request.box.width)
                                            : int(10 * engine::TextRasterizer::countCharacters(request.text));
        image.height = request.box.height > 0 ? int(request.box.height) : 20;
        image.rgba.assign(size_t(image.width) * size_t(image.height) * 4, 255);
        return true;
    }
    int calls = 0;
    engine::TextRequest last;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::shared().reset();
        engine::Director::shared().setDesignResolutionSize({1136, 640});
        engine::Random::seed(1234);
        engine::Clock::setFixed(1'700'000'000);
        engine::TextureCache::shared().setFactory(&factory);
        engine::FileUtils::shared().setResourceRoot(dir.str());
        engine::FileUtils::shared().setSearchPaths({"iPhone"});
    }
    void TearDown() override {
        engine::Director::shared().reset();
        engine::SpriteFrameCache::shared().removeAllSpriteFrames();
        engine::TextureCache::shared().removeAllTextures();
        engine::TextureCache::shared().setFactory(nullptr);
        engine::TextRasterizer::install(nullptr);
        engine::ParticleCache::shared().clear();
        engine::Random::setSource({});
    }

    engine::Director& director() { return engine::Director::shared(); }
    // A running scene for the test's nodes.
    engine::Scene* runScene() {
        auto* scene = engine::Scene::create();
        director().runWithScene(scene);
        return scene;
    }
    // Writes a picture file of that size and returns its full path.
    std::string picture(const std::string& name, int w, int h) {
        std::ofstream(dir.file(name)) << w << " " << h;
        return dir.file(name);
    }
    std::string writeFile(const std::string& name, const std::string& text) {
        std::ofstream(dir.file(name)) << text;
        return dir.file(name);
    }

    testsupport::TempDir dir;
    SizeTextureFactory factory;
};

}  // namespace scenetest
