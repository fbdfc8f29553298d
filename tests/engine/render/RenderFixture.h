#pragma once
// A software canvas wired into the engine the way the host wires a window: the texture
// cache makes its textures, TrueType text is installed, the director draws into it.
// Each test gets a fresh director, caches, seed and an empty resource directory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Color.h"
#include "engine/render/SoftwareCanvas.h"
#include "engine/render/TtfTextRasterizer.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scene.h"
#include "tests/engine/render/GoldenImage.h"
#include "tests/support/TempDir.h"

namespace rendertest {

class RenderFixture : public ::testing::Test {
protected:
    void TearDown() override;

    // Opens a canvas whose pixels are the design units (no letterbox).
    void openCanvas(int width, int height);
    // Runs the scene for `seconds` of 1/60 s frames, then draws it and reads it back.
    Picture draw(engine::Scene* scene, double seconds = 0);

    // A texture painted pixel by pixel (x, y from the top left); kept by the test.
    engine::Texture* paint(int width, int height, const std::function<engine::Color4B(int x, int y)>& pixel);
    // 32 x 32 in four quadrants: red top left, green top right, blue bottom left, white
    // bottom right, so turns and flips show.
    engine::Texture* quadrants();

    testsupport::TempDir resources;
    std::unique_ptr<engine::SoftwareCanvas> canvas;
    std::unique_ptr<engine::TtfTextRasterizer> text;
    std::vector<engine::RefPtr<engine::Texture>> painted;
};

}  // namespace rendertest
