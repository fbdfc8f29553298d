// The window layer on SDL's dummy video driver: mouse presses become touches through
// the letterbox, keys become the back key and text, window events become lifecycle
// events in the order the game relies on.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/scene/Director.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/KeypadDispatcher.h"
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
