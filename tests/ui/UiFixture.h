#pragma once
// Shared set-up of the dialog and shop suites: the generated resources, a temporary
// writable directory with its own settings file, a fresh director running an empty
// scene at the 1136 x 640 design, real pictures and TrueType text through a software
// canvas (so sizes and screenshots are the game's own), the silent recording audio
// backend, a fixed seed and a fixed clock, and touches sent like a finger would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Geometry.h"
#include "engine/render/SoftwareCanvas.h"
#include "engine/render/TtfTextRasterizer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/TempDir.h"

namespace uitest {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the game for that much time in 1/60 s frames.
    void advance(double seconds);
    // A finger down and up at a design point (one frame between).
    void tap(const engine::Vec2& point);
    // Down at `from`, moved and lifted at `to`.
    void drag(const engine::Vec2& from, const engine::Vec2& to);
    // The centre of the first node of that name below the scene, on screen.
    engine::Vec2 centreOf(const std::string& name);
    engine::Node* find(const std::string& name);
    // How many times an effect whose file name ends with `name` was played.
    int played(const std::string& name) const;
    // Draws the scene and writes it as <screenshot dir>/<name>.png.
    void screenshot(const std::string& name);

    testsupport::TempDir writable;
    engine::Scene* scene = nullptr;  // the running scene, kept by the director
    engine::SilentAudioBackend* audio = nullptr;
    std::unique_ptr<engine::SoftwareCanvas> canvas;
    std::unique_ptr<engine::TtfTextRasterizer> text;
    int nextTouchId_ = 1;
};

}  // namespace uitest
