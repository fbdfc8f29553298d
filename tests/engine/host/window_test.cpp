// The window layer on SDL's dummy video driver: mouse presses become touches through
// the letterbox, keys become the back key and text, window events become lifecycle
// events in the order the game relies on, and a window with no GPU (the dummy driver has
// none) is drawn by the game's own canvas into its surface, the same picture as the
// off-screen canvas draws, redrawn only when something changed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/render/RendererInfo.h"
#include "engine/render/SoftwareCanvas.h"
#include "engine/scene/Director.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/KeypadDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "host/DesktopPlatform.h"

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        engine::Director::shared().reset();
        host::DesktopPlatform::Config config;
        config.audio = false;
        platform = host::DesktopPlatform::create(config);
        ASSERT_TRUE(platform) << SDL_GetError();
        host::LifecycleHooks& hooks = platform->hooks();
        hooks.background = [this] { events.push_back("background"); };
        hooks.foreground = [this] { events.push_back("foreground"); };
        hooks.backKey = [this] { events.push_back("back"); };
        hooks.quit = [this] { events.push_back("quit"); };
    }
    void TearDown() override {
        engine::Director::shared().reset();
        engine::TextureCache::shared().removeAllTextures();
        platform.reset();
    }
    static SDL_Event mouse(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(std::lround(x));
        e.button.y = static_cast<int>(std::lround(y));
        return e;
    }
    static SDL_Event window(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        return e;
    }
    static SDL_Event key(SDL_Keycode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        return e;
    }

    std::unique_ptr<host::DesktopPlatform> platform;
    std::vector<std::string> events;
};

TEST_F(WindowTest, MousePressesReachButtonsThroughTheLetterbox) {
    // The wide design (1344 x 640) in the 1136 x 640 window: scaled by 1136/1344 with
    // bars above and below.
    engine::Director& director = engine::Director::shared();
    director.setDesignResolutionSize({1344, 640});
    ASSERT_EQ(platform->windowSize(), (engine::Size{1136, 640}));
    const float scale = 1136.0f / 1344.0f, barHeight = (640 - 640 * scale) / 2;

    std::vector<uint8_t> rgba(100 * 60 * 4, 255);
    engine::Texture* picture = engine::TextureCache::shared().createTexture(100, 60, rgba.data());
    ASSERT_NE(picture, nullptr);
    int presses = 0;
    auto* button = engine::MenuItemImage::create(engine::Sprite::createWithTexture(picture), nullptr, nullptr,
                                                 [&](engine::MenuItem*) { ++presses; });
    button->setPosition(1200, 100);  // near the bottom right, where letterbox errors show most
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::Menu::create({button}));
    director.runWithScene(scene);
    platform->frame();

    float wx = 1200 * scale, wy = barHeight + (640 - 100) * scale;
    engine::Vec2 mapped = platform->windowToDesign({wx, wy});
    EXPECT_NEAR(mapped.x, 1200, 1.5);
    EXPECT_NEAR(mapped.y, 100, 1.5);
    engine::Vec2 back = platform->designToWindow(mapped);
    EXPECT_NEAR(back.x, wx, 1e-3);
    EXPECT_NEAR(back.y, wy, 1e-3);

    platform->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, wx, wy));
    platform->handleEvent(mouse(SDL_MOUSEBUTTONUP, wx, wy));
    EXPECT_EQ(presses, 1);

    // Without the letterbox (plain window coordinates) the press would land at 1200 x
    // in the window, past the design's right edge once scaled: it must miss.
    platform->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 1200 * scale, 640 - 100));
    platform->handleEvent(mouse(SDL_MOUSEBUTTONUP, 1200 * scale, 640 - 100));
    EXPECT_EQ(presses, 1);

    // A press on the bar touches nothing, and its release is not a press either.
    platform->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, wx, barHeight / 2));
    platform->handleEvent(mouse(SDL_MOUSEBUTTONUP, wx, wy));
    EXPECT_EQ(presses, 1);

    // A press the window loses focus during is cancelled, not completed.
    platform->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, wx, wy));
    platform->handleEvent(window(SDL_WINDOWEVENT_FOCUS_LOST));
    platform->handleEvent(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    platform->handleEvent(mouse(SDL_MOUSEBUTTONUP, wx, wy));
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(button->isSelected());
}

// A scene of copies, turned, scaled and tinted sprites, fills and text; its pictures come
// from whichever renderer the texture cache is given.
engine::Scene* drawingScene() {
    std::vector<uint8_t> rgba(40 * 30 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
        rgba[i] = static_cast<uint8_t>(h >> 24), rgba[i + 1] = static_cast<uint8_t>(h >> 16);
        rgba[i + 2] = static_cast<uint8_t>(h >> 8), rgba[i + 3] = i % 12 == 0 ? 120 : 255;
    }
    engine::Texture* picture = engine::TextureCache::shared().createTexture(40, 30, rgba.data());
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::createGradient({20, 30, 90, 255}, {90, 20, 60, 255}));
    for (int i = 0; i < 12; ++i) {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(picture);
        sprite->setPosition(100.0f + i * 95, 120.0f + (i % 4) * 110);
        sprite->setRotation(i % 3 == 0 ? i * 29.0f : 0);
        sprite->setScale(i % 3 == 1 ? 2.3f : 1);
        if (i % 4 == 2) sprite->setColor({255, 160, 90});
        scene->addChild(sprite);
    }
    engine::Label* label = engine::Label::create("5 IN A ROW!", "Arial", 40);
    label->setPosition(560, 580);
    scene->addChild(label);
    return scene;
}

// The scene as the off-screen canvas draws it at `size` with the same design size; then
// the window's renderer is the director's again.
std::vector<uint8_t> drawnOffScreen(engine::Size size, engine::SdlRenderer& window) {
    auto canvas = engine::SoftwareCanvas::create(static_cast<int>(size.width), static_cast<int>(size.height));
    EXPECT_TRUE(canvas);
    engine::Director& director = engine::Director::shared();
    canvas->renderer().setDesignSize(director.getWinSize());
    engine::TextureCache& cache = engine::TextureCache::shared();
    cache.removeAllTextures();
    cache.setFactory(&canvas->renderer().textureFactory());
    director.setRenderer(&canvas->renderer());
    director.runWithScene(drawingScene());
    director.drawScene();
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(canvas->renderer().readPixels(w, h, rgba));
    director.reset();
    director.setRenderer(&window);
    cache.removeAllTextures();
    cache.setFactory(&window.textureFactory());
    return rgba;
}

int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return -1;
    int differing = 0;
    for (size_t i = 0; i < a.size(); i += 4) differing += std::memcmp(&a[i], &b[i], 4) != 0;
    return differing;
}

TEST_F(WindowTest, AWindowWithoutGpuIsDrawnByTheCanvasAsTheCanvasDrawsOffScreen) {
    engine::SdlRenderer* renderer = platform->windowRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->drawsIntoPixels()) << platform->drawingDescription();
    EXPECT_TRUE(renderer->redrawsOnlyChanges());
    EXPECT_NE(platform->drawingDescription().find("game canvas"), std::string::npos);
    engine::Director& director = engine::Director::shared();
    director.setDesignResolutionSize({1344, 640});  // bars above and below

    auto windowPicture = [&] {
        director.runWithScene(drawingScene());
        platform->frame();
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(renderer->readPixels(w, h, rgba));
        EXPECT_EQ(engine::Size(float(w), float(h)), renderer->outputSize());
        return rgba;
    };
    std::vector<uint8_t> drawn = windowPicture();
    EXPECT_EQ(differingPixels(drawn, drawnOffScreen({1136, 640}, *renderer)), 0);

    // Nothing moves: later frames draw nothing again.
    director.runWithScene(drawingScene());
    platform->frame();
    platform->frame();
    EXPECT_TRUE(renderer->lastRedrawn().empty());

    // A new size gives the window a new surface, drawn whole and letterboxed anew.
    SDL_SetWindowSize(platform->window(), 800, 700);
    SDL_PumpEvents();
    drawn = windowPicture();
    EXPECT_EQ(renderer->outputSize(), (engine::Size{800, 700}));
    EXPECT_EQ(differingPixels(drawn, drawnOffScreen({800, 700}, *renderer)), 0);
}

TEST(RendererInfoTest, SoftwareRasterisersAreToldFromGpus) {
    const std::pair<const char*, bool> renderers[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI Intel(R) HD Graphics 4000 (IVB GT2)", false},
        {"Software Rasterizer", true},
        {"SWRAST", true},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& [name, software] : renderers)
        EXPECT_EQ(engine::RendererInfo::isSoftwareRasteriser(name), software) << name;
}

TEST_F(WindowTest, WindowEventsBecomeLifecycleEventsOnceEach) {
    platform->handleEvent(window(SDL_WINDOWEVENT_FOCUS_LOST));
    platform->handleEvent(window(SDL_WINDOWEVENT_MINIMIZED));  // already in the background
    platform->handleEvent(window(SDL_WINDOWEVENT_RESTORED));
    platform->handleEvent(window(SDL_WINDOWEVENT_FOCUS_GAINED));  // already in the foreground
    EXPECT_EQ(events, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_FALSE(platform->isInBackground());
}

TEST_F(WindowTest, ClosingSendsTheBackgroundEventBeforeQuitting) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    platform->handleEvent(quit);
    platform->handleEvent(window(SDL_WINDOWEVENT_CLOSE));  // a second close changes nothing
    EXPECT_EQ(events, (std::vector<std::string>{"background", "quit"}));
    EXPECT_TRUE(platform->quitRequested());
}

TEST_F(WindowTest, EscapeIsTheBackKeyForTheGameAndTheHost) {
    struct Delegate : engine::KeypadDelegate {
        int backs = 0;
        void keyBackClicked() override { ++backs; }
    } delegate;
    engine::Director::shared().getKeypadDispatcher().addDelegate(&delegate);
    platform->handleEvent(key(SDLK_ESCAPE));
    SDL_Event repeat = key(SDLK_ESCAPE);
    repeat.key.repeat = 1;  // a held key is one press
    platform->handleEvent(repeat);
    EXPECT_EQ(delegate.backs, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"back"}));
    engine::Director::shared().getKeypadDispatcher().removeDelegate(&delegate);
}

TEST_F(WindowTest, TheKeyboardTypesIntoTheFocusedEditBox) {
    engine::EditBox* box = engine::EditBox::create({200, 40}, nullptr);
    box->setMaxLength(3);
    std::string finished;
    box->setDoneCallback([&](engine::EditBox* b) { finished = b->getText(); });
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(box);
    engine::Director::shared().runWithScene(scene);
    box->open();

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Ab");
    platform->handleEvent(text);
    platform->handleEvent(key(SDLK_BACKSPACE));
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "c\xC3\xA9z");  // "céz": one too many
    platform->handleEvent(text);
    EXPECT_EQ(box->getText(), "Ac\xC3\xA9");
    platform->handleEvent(key(SDLK_RETURN));
    EXPECT_EQ(finished, "Ac\xC3\xA9");
    EXPECT_FALSE(box->isEditing());

    // Escape while typing puts the keyboard away and is no back key.
    box->open();
    platform->handleEvent(key(SDLK_ESCAPE));
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(events.empty());
}

}  // namespace
