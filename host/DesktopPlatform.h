#pragma once
// The desktop platform under the game: an SDL window with its renderer (or, headless,
// no window and an off-screen canvas for pictures), the event pump turned into touches,
// keys and lifecycle events, sound, text, and the frame loop.
//
// Window: resizable, high-DPI aware, the design area letterboxed in it. With a GPU it is
// drawn by SDL's renderer; without one (SDL's renderer is its software one, or OpenGL is a
// software rasteriser) the game's own software canvas draws it into the window's surface,
// only where a frame changed, and only the changed parts are copied to the screen. The
// mouse acts
// as one finger; Escape is the back key; F11 toggles full screen; minimising or losing
// focus sends the background event, restoring or regaining it the foreground event;
// closing sends the background event first (the game saves there), then quit.
// Headless: no window and no audio device; every frame is exactly 1/60 s.
#include <memory>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SoftwareCanvas.h"
#include "engine/render/TtfTextRasterizer.h"
#include "host/LifecycleHooks.h"
#include "host/ScriptHost.h"

struct SDL_Window;
union SDL_Event;

namespace host {

class DesktopPlatform : public ScriptHost {
public:
    // How a window is drawn: chosen by what the machine has, or forced.
    enum class RenderPath { Automatic, Gpu, Software };

    struct Config {
        bool headless = false;
        bool audio = true;                // open the sound card (never when headless)
        engine::Size surface{1136, 640};  // the drawing surface the game is told about
        std::string title = "Quill Reels";
        bool fullscreen = false;          // start filling the display (F11 leaves it)
        RenderPath renderPath = RenderPath::Automatic;
    };

    // nullptr (with a log line) when SDL cannot give a window or a canvas.
    [[nodiscard]] static std::unique_ptr<DesktopPlatform> create(const Config& config);
    ~DesktopPlatform() override;
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    LifecycleHooks& hooks() { return hooks_; }
    bool isHeadless() const { return config_.headless; }
    bool isInBackground() const { return inBackground_; }

    // A message box over the window (failed checks); the caller continues afterwards.
    static void showAlert(const std::string& title, const std::string& message);

    // Sends the launch event (once).
    void launch();
    // One frame: events, game step, drawing, presenting. Window frames take the real
    // time since the last one (paced to about 60 a second); headless ones 1/60 s.
    void frame();
    void requestQuit();
    // Game seconds run so far.
    double elapsed() const { return elapsed_; }

    // One window event as the player made it (the pump calls this; tests too).
    void handleEvent(const SDL_Event& event);
    // A window point (SDL's window coordinates) in design units, through the letterbox.
    engine::Vec2 windowToDesign(const engine::Vec2& windowPoint) const;
    // The other way: a design point in window coordinates.
    engine::Vec2 designToWindow(const engine::Vec2& designPoint) const;
    // The window in SDL's coordinates; headless: the surface size.
    engine::Size windowSize() const;

    // The renderer the frames go to: the window's, or the headless recorder.
    engine::SdlRenderer* windowRenderer() { return window_ ? windowRenderer_.get() : nullptr; }
    engine::HeadlessRenderer* headlessRenderer() { return headless_.get(); }
    SDL_Window* window() const { return window_; }
    engine::TtfTextRasterizer& text() { return *text_; }
    // How the window is drawn, for the log and the benchmarks ("game canvas into the
    // window surface; SDL's renderer was opengl (llvmpipe ...)"); empty headless.
    const std::string& drawingDescription() const { return drawing_; }

    // ScriptHost
    void advance(double seconds) override;
    void tapAt(const engine::Vec2& designPoint) override;
    void backKey() override;
    void pressKey(engine::Key key) override;
    void background() override;
    void foreground() override;
    bool screenshot(const std::string& path) override;
    engine::Node* sceneRoot() override;
    bool quitRequested() const override { return quitting_; }

private:
    explicit DesktopPlatform(const Config& config);
    bool open();
    bool openRenderer();
    void pumpEvents();
    void toggleFullscreen();
    void updateTextInput();
    void syncDesignSize();

    Config config_;
    LifecycleHooks hooks_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<engine::SdlRenderer> windowRenderer_;
    std::unique_ptr<engine::SoftwareCanvas> canvas_;      // headless pictures
    std::unique_ptr<engine::HeadlessRenderer> headless_;  // headless frames
    std::unique_ptr<engine::TtfTextRasterizer> text_;
    std::string drawing_;
    bool sdlVideo_ = false;
    bool ownsAudio_ = false;  // the sound card backend is ours to close
    bool launched_ = false;
    bool inBackground_ = false;
    bool quitting_ = false;
    bool mouseDown_ = false;
    engine::Vec2 lastTouch_;  // where the mouse finger is, in design units
    bool textInput_ = false;
    double elapsed_ = 0;
    unsigned long long lastTick_ = 0;
};

}  // namespace host
