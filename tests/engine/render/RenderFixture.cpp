/*
 * Sets up software rendering for a test, draws scenes into memory and takes the setup down again.
 * A test calls openCanvas first, since painting needs the texture factory and drawing needs the
 * renderer, and both belong to the canvas. The engine's shared objects are handed raw pointers to
 * things this fixture owns, so teardown detaches them before the owners are destroyed.
 */
#include "tests/engine/render/RenderFixture.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParticleCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace rendertest {

void RenderFixture::openCanvas(int width, int height) {
    engine::FileUtils::shared().setResourceRoot(resources.path().string());
    // A fixed seed makes scenes that use random numbers draw the same picture on each run, which a
    // comparison with a reference needs.
    engine::Random::seed(20240101);
    canvas = engine::SoftwareCanvas::create(width, height);
    ASSERT_TRUE(canvas);
    engine::Size size{static_cast<float>(width), static_cast<float>(height)};
    canvas->renderer().setDesignSize(size);
    engine::TextureCache::shared().setFactory(&canvas->renderer().textureFactory());
    text = std::make_unique<engine::TtfTextRasterizer>();
    engine::TextRasterizer::install(text.get());
    engine::Director& director = engine::Director::shared();
    director.reset();
    director.setFrameSize(size);
    director.setDesignResolutionSize(size);
}

void RenderFixture::TearDown() {
    engine::Director& director = engine::Director::shared();
    director.reset();
    director.setRenderer(nullptr);
    // Textures are let go here and from the caches while the canvas that made them still exists;
    // the canvas goes last.
    painted.clear();
    engine::SpriteFrameCache::shared().removeAllSpriteFrames();
    engine::TextureCache::shared().removeAllTextures();
    engine::ParticleCache::shared().clear();
    engine::TextureCache::shared().setFactory(nullptr);
    // The rasterizer was installed as a raw pointer, so it is uninstalled before text destroys it.
    engine::TextRasterizer::install(nullptr);
    text.reset();
    canvas.reset();
}

Picture RenderFixture::draw(engine::Scene* scene, double seconds) {
    engine::Director& director = engine::Director::shared();
    // The renderer is attached here rather than in openCanvas, and TearDown detaches it.
    director.setRenderer(&canvas->renderer());
    director.runWithScene(scene);
    director.advance(seconds);
    director.drawScene();
    Picture picture;
    EXPECT_TRUE(canvas->renderer().readPixels(picture.width, picture.height, picture.rgba));
    return picture;
}

engine::Texture* RenderFixture::paint(int width, int height, const std::function<engine::Color4B(int, int)>& pixel) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            engine::Color4B c = pixel(x, y);
            // Four bytes a pixel, row by row: with width 32, pixel (1, 2) starts at (2 * 32 + 1) *
            // 4 = 260.
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    engine::Texture* texture = engine::TextureCache::shared().createTexture(width, height, rgba.data());
    // This reference keeps the returned raw pointer valid until TearDown clears the list.
    painted.emplace_back(texture);
    return texture;
}

engine::Texture* RenderFixture::quadrants() {
    return paint(32, 32, [](int x, int y) {
        bool right = x >= 16, bottom = y >= 16;
        if (!right && !bottom) return engine::Color4B{230, 30, 30, 255};
        if (right && !bottom) return engine::Color4B{30, 200, 30, 255};
        // The upper left has already returned, so a pixel that is not on the right must be at the
        // bottom left.
        if (!right) return engine::Color4B{30, 60, 230, 255};
        return engine::Color4B{255, 255, 255, 255};
    });
}

}  // namespace rendertest
