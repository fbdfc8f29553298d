/*
 * Runs the game on the desktop through the shared Director, either in an SDL window or with no
 * video at all. create() opens the platform, and the destructor takes down whatever open() had set
 * up, even after a failure halfway. Each frame() then reads events, paces itself, steps the
 * director and presents; a headless frame leaves out the window work and steps by a fixed amount.
 * Mouse events become touches in design coordinates and keys go to the keypad dispatcher or the
 * focused edit box. Launching, quitting and going to or from the background reach the owner
 * through hooks, guarded by flags so that a repeated event does nothing.
 */
#include "host/DesktopPlatform.h"

#include <SDL.h>

#include <algorithm>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlMixerAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/render/RendererInfo.h"
#include "engine/scene/Director.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace host {
namespace {
constexpr int kTouchId = 0;
// The longest real frame the game is told about; the director caps it again.
constexpr double kMaxFrameSeconds = 0.25;
}  // namespace

// The constructor only stores the settings; everything that can fail is in open(). On a null
// result the half-opened platform has already been destroyed, so the caller has nothing to undo.
std::unique_ptr<DesktopPlatform> DesktopPlatform::create(const Config& config) {
    std::unique_ptr<DesktopPlatform> platform(new DesktopPlatform(config));
    if (!platform->open()) return nullptr;
    return platform;
}

DesktopPlatform::DesktopPlatform(const Config& config) : config_(config) {}

bool DesktopPlatform::open() {
    engine::Director& director = engine::Director::shared();
    director.setFrameSize(config_.surface);
    int width = static_cast<int>(config_.surface.width), height = static_cast<int>(config_.surface.height);
    if (config_.headless) {
        // No video subsystem at all: the software canvas needs none, so a headless run
        // works on a machine with no display.
        canvas_ = engine::SoftwareCanvas::create(width, height);
        if (!canvas_) return false;
        // The director draws into this renderer during the run, while the textures come from the
        // canvas. That lets screenshot() draw the same scene through the canvas with textures that
        // belong to it.
        headless_ = std::make_unique<engine::HeadlessRenderer>();
        engine::TextureCache::shared().setFactory(&canvas_->renderer().textureFactory());
        director.setRenderer(headless_.get());
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            engine::log("DesktopPlatform::open no video: %s", SDL_GetError());
            return false;
        }
        // Set as soon as the subsystem is up, so that a failure further down still leads to
        // SDL_Quit() in the destructor.
        sdlVideo_ = true;
        // SDL looks at this hint when a texture is created, so it has to be set before the first
        // one is loaded.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // A window's surface is its own pixels sent to the screen, never a texture of a
        // second (OpenGL) renderer; the player's environment may still say otherwise.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (config_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   flags);
        if (!window_) {
            engine::log("DesktopPlatform::open no window: %s", SDL_GetError());
            return false;
        }
        if (!openRenderer()) return false;
        // Factory and renderer must be a pair: an SDL texture can be drawn only by the renderer
        // that created it.
        engine::TextureCache::shared().setFactory(&windowRenderer_->textureFactory());
        director.setRenderer(windowRenderer_.get());
        // On desktops SDL switches text input on together with video. updateTextInput() acts only
        // on changes, so the starting state has to be off.
        SDL_StopTextInput();
        if (config_.audio)
            if (auto mixer = engine::SdlMixerAudioBackend::open()) {
                // Without a mixer the run goes on with the audio backend already in place, and
                // ownsAudio_ stays unset so the destructor leaves that one alone.
                engine::AudioEngine::shared().setBackend(std::move(mixer));
                ownsAudio_ = true;
            }
    }
    text_ = std::make_unique<engine::TtfTextRasterizer>();
    engine::TextRasterizer::install(text_.get());
    syncDesignSize();
    // The clock starts here so that the first frame does not count the time spent opening the
    // window and the audio.
    lastTick_ = SDL_GetPerformanceCounter();
    return true;
}

DesktopPlatform::~DesktopPlatform() {
    engine::Director& director = engine::Director::shared();
    // The director outlives this object, so it must not keep a pointer to a renderer that dies
    // here. A renderer that someone else has set since is left in place. After a failed open() the
    // pointers may still be null; they then match a director without a renderer, and setting null
    // changes nothing.
    if (director.getRenderer() == headless_.get() || director.getRenderer() == windowRenderer_.get() ||
        (canvas_ && director.getRenderer() == &canvas_->renderer()))
        director.setRenderer(nullptr);
    // Textures die with their renderer: drop the cached ones so nothing hands out a
    // texture that can no longer be drawn.
    engine::SpriteFrameCache::shared().removeAllSpriteFrames();
    engine::TextureCache::shared().removeAllTextures();
    engine::TextureCache::shared().setFactory(nullptr);
    if (engine::TextRasterizer::installed() == text_.get()) engine::TextRasterizer::install(nullptr);
    text_.reset();
    if (ownsAudio_) engine::AudioEngine::shared().setBackend(nullptr);  // back to the silent one
    // The renderer goes before the window it draws into, and both go before SDL_Quit().
    windowRenderer_.reset();
    canvas_.reset();
    if (window_) SDL_DestroyWindow(window_);
    // All of SDL, so the system libraries it opened (the desktop bus, the GPU driver)
    // are closed too.
    if (sdlVideo_) SDL_Quit();
}

// Automatic keeps SDL's renderer only if it is not a software one, Gpu takes whatever SDL offers,
// and Software goes straight to the window surface. Whatever leaves the first part without a
// renderer continues with the surface path below. drawing_ describes the outcome for the log.
bool DesktopPlatform::openRenderer() {
    SDL_Renderer* renderer = nullptr;
    if (config_.renderPath != RenderPath::Software) {
        // The index -1 lets SDL pick the first driver that supports the flags.
        renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        const engine::RendererInfo info = engine::RendererInfo::probe(renderer);
        if (renderer && config_.renderPath == RenderPath::Automatic && info.software) {
            drawing_ = "game canvas into the window surface; SDL's renderer was " + info.text();
            // A window can have only one renderer at a time, so this one must be gone before the
            // surface path creates its own.
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        } else if (renderer) {
            drawing_ = "SDL renderer " + info.text();
        } else if (config_.renderPath == RenderPath::Gpu) {
            // Forced, as before this canvas existed: SDL's software renderer draws.
            renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            drawing_ = "SDL renderer software";
        } else {
            drawing_ = "game canvas into the window surface; no GPU renderer";
        }
        if (renderer) {
            windowRenderer_ = std::make_unique<engine::SdlRenderer>(renderer);
            engine::log("DesktopPlatform: the window is drawn by the %s", drawing_.c_str());
            return true;
        }
    } else {
        drawing_ = "game canvas into the window surface (asked for)";
    }
    // SDL's software renderer for the window, picked by its index so that no renderer
    // setting in the environment can swap it for another.
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n && !renderer; ++i) {
        // The driver is found by name because its index depends on how SDL was built. The loop
        // stops at the first renderer created; if none is, the null pointer is reported below.
        SDL_RendererInfo driver{};
        if (SDL_GetRenderDriverInfo(i, &driver) == 0 && driver.name && std::string(driver.name) == "software")
            renderer = SDL_CreateRenderer(window_, i, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        engine::log("DesktopPlatform::open no renderer: %s", SDL_GetError());
        return false;
    }
    windowRenderer_ = engine::SdlRenderer::forWindowSurface(renderer, window_);
    // Not a failure: the window is still drawn, and only the description in the log changes.
    if (!windowRenderer_->drawsIntoPixels()) drawing_ += "; surface layout unknown, SDL draws it";
    engine::log("DesktopPlatform: the window is drawn by the %s", drawing_.c_str());
    return true;
}

void DesktopPlatform::showAlert(const std::string& title, const std::string& message) {
    // The box has no parent window, and SDL allows this call even before it is initialised, so an
    // alert can be shown when open() has failed. It blocks until the player closes it.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), message.c_str(), nullptr) != 0)
        engine::log("DesktopPlatform::showAlert cannot show \"%s\": %s", title.c_str(), SDL_GetError());
}

void DesktopPlatform::launch() {
    if (launched_) return;
    // Set before the hook runs, so a launch() from inside the hook does nothing.
    launched_ = true;
    if (hooks_.launch) hooks_.launch();
}

void DesktopPlatform::syncDesignSize() {
    engine::Size design = engine::Director::shared().getWinSize();
    // Whichever renderers exist get the size. In a headless run the canvas needs it although it
    // draws only for screenshot().
    if (windowRenderer_) windowRenderer_->setDesignSize(design);
    if (canvas_) canvas_->renderer().setDesignSize(design);
}

// Headless, the time step is the constant kFixedStep and no clock is read, so a run does not
// depend on the speed of the machine. With a window the step is the measured time since the last
// frame.
void DesktopPlatform::frame() {
    double dt = engine::Director::kFixedStep;
    if (window_) {
        // A minimised window draws nothing worth seeing: wait for events instead of
        // spinning at full frame rate.
        if (inBackground_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) SDL_WaitEventTimeout(nullptr, 100);
        pumpEvents();
        // Pace to about 60 frames a second even without vertical sync.
        unsigned long long frequency = SDL_GetPerformanceFrequency();
        // Counts from the end of the last pacing, so stepping, presenting and event handling are
        // all included. If the step is about 16.7 ms and 5 ms are spent, the delay is 11 ms,
        // because the fraction is cut off.
        double spent = double(SDL_GetPerformanceCounter() - lastTick_) / frequency;
        if (spent < engine::Director::kFixedStep)
            SDL_Delay(static_cast<Uint32>((engine::Director::kFixedStep - spent) * 1000));
        unsigned long long now = SDL_GetPerformanceCounter();
        // Measured again after the delay, which may oversleep. Time above the cap is lost, not
        // caught up: after a stall of 2 seconds the game moves on by 0.25.
        dt = std::min(kMaxFrameSeconds, double(now - lastTick_) / frequency);
        lastTick_ = now;
    }
    // An event just handled may have asked to quit; the game must not be stepped after its quit
    // hook has run.
    if (quitting_) return;
    syncDesignSize();
    engine::Director::shared().step(static_cast<float>(dt));
    elapsed_ += dt;
    if (window_) {
        windowRenderer_->present();
        // Comes after the step, because the step may have opened or closed an edit box.
        updateTextInput();
    }
}

void DesktopPlatform::advance(double seconds) {
    if (config_.headless) {
        // Rounded to whole frames, so a time shorter than half a step runs none. With a step of
        // 1/60, half a second would be 30 frames.
        long frames = std::lround(seconds / engine::Director::kFixedStep);
        for (long i = 0; i < frames && !quitting_; ++i) frame();
        return;
    }
    // With a window the frames vary in length, so this counts game time in elapsed_ and may
    // overshoot by part of a frame. As elapsed_ adds up the capped steps, a stall makes the wait
    // longer in real time.
    double until = elapsed_ + seconds;
    while (elapsed_ < until && !quitting_) frame();
}

void DesktopPlatform::requestQuit() {
    if (quitting_) return;
    // Closing saves through the background event first.
    if (!inBackground_) background();
    // Set only after the background hook has returned, so the owner hears of the background first
    // and of the quit second. A window that was already in the background has sent that event and
    // does not send it again.
    quitting_ = true;
    if (hooks_.quit) hooks_.quit();
}

void DesktopPlatform::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
}

engine::Size DesktopPlatform::windowSize() const {
    if (!window_) return config_.surface;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Turns a mouse position into design coordinates: first from window units to pixels, then through
// the letterbox. With a window of 800 by 600 units and an output of 1600 by 1200 pixels, a click
// at (100, 50) is pixel (200, 100). Points on the bars give coordinates outside the design area.
engine::Vec2 DesktopPlatform::windowToDesign(const engine::Vec2& windowPoint) const {
    engine::Size design = engine::Director::shared().getWinSize();
    if (!windowRenderer_) {
        engine::Letterbox box(design, config_.surface);
        return box.pixelToDesign(windowPoint);
    }
    // Events come in window coordinates, drawing in pixels: on a high-DPI screen one
    // window unit is several pixels.
    engine::Size window = windowSize();
    engine::Size output = windowRenderer_->outputSize();
    // A window without width or height would divide by zero; the scale is then 1.
    float sx = window.width > 0 ? output.width / window.width : 1;
    float sy = window.height > 0 ? output.height / window.height : 1;
    engine::Letterbox box(design, output);
    return box.pixelToDesign({windowPoint.x * sx, windowPoint.y * sy});
}

// The way back from windowToDesign(), with the steps reversed: the letterbox gives pixels, which
// are then scaled down to window units. updateTextInput() needs this because SDL takes its
// rectangle in window coordinates.
engine::Vec2 DesktopPlatform::designToWindow(const engine::Vec2& designPoint) const {
    engine::Size design = engine::Director::shared().getWinSize();
    if (!windowRenderer_) return engine::Letterbox(design, config_.surface).designToPixel(designPoint);
    engine::Size window = windowSize();
    engine::Size output = windowRenderer_->outputSize();
    engine::Vec2 pixel = engine::Letterbox(design, output).designToPixel(designPoint);
    float sx = output.width > 0 ? window.width / output.width : 1;
    float sy = output.height > 0 ? window.height / output.height : 1;
    return {pixel.x * sx, pixel.y * sy};
}

void DesktopPlatform::handleEvent(const SDL_Event& event) {
    engine::TouchDispatcher& touches = engine::Director::shared().getTouchDispatcher();
    switch (event.type) {
        case SDL_QUIT:
            // Closing the last window makes SDL send both the window's close event and this one;
            // requestQuit() acts on the first only.
            requestQuit();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Minimising usually brings a lost focus too, so one action may arrive here
                    // twice; background() ignores the second.
                    background();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    foreground();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    requestQuit();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // The screen lost what was under another window: show it all again.
                    if (windowRenderer_) windowRenderer_->presentWholeNext();
                    break;
                // Sent for every change of size, also one the program makes itself, such as
                // toggleFullscreen().
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (windowRenderer_) windowRenderer_->redrawWholeNext();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
            {
                engine::Vec2 at = windowToDesign({float(event.button.x), float(event.button.y)});
                engine::Size design = engine::Director::shared().getWinSize();
                // A press on the bars beside the design area touches nothing.
                if (at.x < 0 || at.y < 0 || at.x > design.width || at.y > design.height) break;
                // Set only for a press inside the design area. After a press on the bars it stays
                // false, so the motion and release that follow are ignored as well.
                mouseDown_ = true;
                lastTouch_ = at;
                touches.touchBegan(kTouchId, at);
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) {
                // A drag may leave the design area and is still passed on. The position is kept
                // because background() needs one to cancel the touch.
                lastTouch_ = windowToDesign({float(event.motion.x), float(event.motion.y)});
                touches.touchMoved(kTouchId, lastTouch_);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // Without a press that began a touch there is nothing to end. This also covers a
            // release that comes after background() has cancelled the touch.
            if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            touches.touchEnded(kTouchId, windowToDesign({float(event.button.x), float(event.button.y)}));
            break;
        case SDL_KEYDOWN:
            // A held key counts once, so holding Enter does not press it again and again; only
            // Backspace repeats, to delete more than one character.
            if (event.key.repeat && event.key.keysym.sym != SDLK_BACKSPACE) break;
            switch (event.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    // As on a phone, the back key first puts the keyboard away.
                    if (engine::EditBox* box = engine::EditBox::getFocused())
                        box->close();
                    else
                        backKey();
                    break;
                case SDLK_F11:
                    toggleFullscreen();
                    break;
                case SDLK_MENU:
                    engine::Director::shared().getKeypadDispatcher().dispatchMenuClicked();
                    break;
                case SDLK_BACKSPACE:
                    if (engine::EditBox* box = engine::EditBox::getFocused()) box->deleteBackward();
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    // The key goes either to the field or to the game, never to both.
                    if (engine::EditBox* box = engine::EditBox::getFocused())
                        box->done();
                    else
                        pressKey(engine::Key::Enter);
                    break;
                case SDLK_SPACE:
                    // While a field is edited the space is text (SDL_TEXTINPUT), not a key.
                    if (!engine::EditBox::getFocused()) pressKey(engine::Key::Space);
                    break;
                case SDLK_LEFT:
                    pressKey(engine::Key::Left);
                    break;
                case SDLK_RIGHT:
                    pressKey(engine::Key::Right);
                    break;
                default:
                    break;
            }
            break;
        case SDL_TEXTINPUT:
            if (engine::EditBox* box = engine::EditBox::getFocused()) box->insertText(event.text.text);
            break;
        default:
            break;
    }
}

void DesktopPlatform::toggleFullscreen() {
    if (!window_) return;
    // The desktop fullscreen flag includes the bit of ordinary fullscreen, so this is true for
    // either kind.
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        engine::log("DesktopPlatform::toggleFullscreen failed: %s", SDL_GetError());
}

void DesktopPlatform::updateTextInput() {
    // The keyboard sends text only while a field is being edited, so typing elsewhere
    // never reaches the game as text (and Escape stays the back key).
    engine::EditBox* box = engine::EditBox::getFocused();
    bool wanted = box != nullptr;
    // Only a change is acted on, as this runs in every windowed frame.
    if (wanted == textInput_) return;
    textInput_ = wanted;
    if (!wanted) {
        SDL_StopTextInput();
        return;
    }
    // Input methods put their candidate window next to the field being edited.
    engine::Rect field = box->getWorldBoundingBox();
    // Design coordinates grow upwards and window coordinates downwards, so the top left corner is
    // at the field's largest y. With the corners taken this way the width and height below come
    // out positive.
    engine::Vec2 topLeft = designToWindow({field.minX(), field.maxY()});
    engine::Vec2 bottomRight = designToWindow({field.maxX(), field.minY()});
    SDL_Rect rect{static_cast<int>(topLeft.x), static_cast<int>(topLeft.y), static_cast<int>(bottomRight.x - topLeft.x),
                  static_cast<int>(bottomRight.y - topLeft.y)};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
}

// Plays a whole tap. The frame between press and release lets the scene run with the finger down,
// and the second lets it react to the release before the caller looks at the result.
void DesktopPlatform::tapAt(const engine::Vec2& designPoint) {
    engine::TouchDispatcher& touches = engine::Director::shared().getTouchDispatcher();
    touches.touchBegan(kTouchId, designPoint);
    frame();
    touches.touchEnded(kTouchId, designPoint);
    frame();
}

void DesktopPlatform::backKey() {
    // The game hears the key through its keypad delegates; the host's own reaction
    // (the showcase quits) comes after.
    engine::Director::shared().getKeypadDispatcher().dispatchBackClicked();
    if (hooks_.backKey) hooks_.backKey();
}

void DesktopPlatform::pressKey(engine::Key key) {
    engine::Director::shared().getKeypadDispatcher().dispatchKey(key);
}

void DesktopPlatform::background() {
    if (inBackground_) return;
    inBackground_ = true;
    if (mouseDown_) {
        // The button may come up outside the window: the press ends here.
        mouseDown_ = false;
        // Cancelled, not ended, so that leaving the window is not reported as a finished tap. It
        // happens before the hook, which therefore runs with no touch open.
        engine::Director::shared().getTouchDispatcher().touchCancelled(kTouchId, lastTouch_);
    }
    if (hooks_.background) hooks_.background();
}

void DesktopPlatform::foreground() {
    if (!inBackground_) return;
    inBackground_ = false;
    if (hooks_.foreground) hooks_.foreground();
}

bool DesktopPlatform::screenshot(const std::string& path) {
    engine::Director& director = engine::Director::shared();
    syncDesignSize();
    if (window_) {
        director.drawScene();
        // Read back before presenting, because the contents of the drawing buffer are not
        // guaranteed afterwards.
        bool ok = windowRenderer_->writePng(path);
        windowRenderer_->present();
        return ok;
    }
    engine::Renderer* previous = director.getRenderer();
    // The headless renderer used during the run is swapped for the canvas for this one drawing,
    // then put back so that later frames go on as before. The scene is drawn but not stepped, so
    // taking a picture does not move the game's time.
    director.setRenderer(&canvas_->renderer());
    director.drawScene();
    director.setRenderer(previous);
    return canvas_->renderer().writePng(path);
}

engine::Node* DesktopPlatform::sceneRoot() {
    return engine::Director::shared().getRunningScene();
}

}  // namespace host
