// quillreels: the desktop host. Parses the options, opens the platform (a window, or
// headless), starts the game, follows a script, and writes a screenshot.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "host/DesktopPlatform.h"
#include "host/GameHost.h"
#include "host/HostOptions.h"
#include "host/HostPaths.h"
#include "host/ScriptRunner.h"

#ifndef QUILL_VERSION
// Used when the build does not define a version.
#define QUILL_VERSION "0.0.0"
#endif

namespace {

// The design size the screen shape implies: the wide shape has two 104-unit side panels.
engine::Size surfaceFor(const std::string& screen) {
    // 1136 plus two panels of 104 makes 1344; any value other than FULLSCREEN gets the narrower
    // size.
    return screen == "FULLSCREEN" ? engine::Size{1344, 640} : engine::Size{1136, 640};
}

}  // namespace

// Exits with 2 when the options, the script or the game's set-up are refused, with 1 when the
// surroundings or the run fail, and with 0 otherwise.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    host::HostOptions options;
    std::string error;
    if (!host::HostOptions::parse(args, options, error)) {
        std::cerr << "quillreels: " << error << "\n" << host::HostOptions::usage("quillreels");
        return 2;
    }
    if (options.help) {
        std::cout << host::HostOptions::usage("quillreels");
        return 0;
    }
    if (options.version) {
        std::cout << "quillreels " << QUILL_VERSION << "\n";
        return 0;
    }

    host::ScriptRunner script;
    // Read before any window opens, so a mistake in the script ends the program without starting
    // the game.
    if (!options.script.empty() && !script.load(options.script, error)) {
        std::cerr << "quillreels: " << error << "\n";
        return 2;
    }
    // Seeded before the game is attached, so that random draws made during start-up follow the
    // seed too.
    if (options.seed) engine::Random::seed(*options.seed);

    engine::FileUtils& files = engine::FileUtils::shared();
    files.setResourceRoot(host::resourceDirectory(options));
    files.setSearchPaths({"iPhone"});
    std::string writable = host::writableDirectory(options);
    if (writable.empty()) {
        std::cerr << "quillreels: no writable directory; pass --data-dir DIR\n";
        return 1;
    }
    files.setWritablePath(writable);

    host::DesktopPlatform::Config config;
    config.headless = options.headless;
    config.audio = !options.headless;
    config.surface = surfaceFor(options.screen);
    // The wide shape is the full-screen one: it fills the display, letterboxed.
    config.fullscreen = options.screen == "FULLSCREEN";
    // Any other renderer value leaves the choice at the config's default.
    if (options.renderer == "gpu") config.renderPath = host::DesktopPlatform::RenderPath::Gpu;
    if (options.renderer == "software") config.renderPath = host::DesktopPlatform::RenderPath::Software;
    auto platform = host::DesktopPlatform::create(config);
    if (!platform) {
        std::cerr << "quillreels: cannot open the " << (options.headless ? "off-screen canvas" : "window")
                  << " (see the log above); --headless runs without a display\n";
        return 1;
    }
    // Not set for headless runs, where nobody is there to dismiss an alert.
    if (!options.headless) engine::setAssertHandler(host::DesktopPlatform::showAlert);

    // Must come before launch(), so that the game is attached when the platform starts it.
    std::unique_ptr<host::GameHost> game = host::GameHost::attach(*platform, options, error);
    if (!game) {
        std::cerr << "quillreels: " << error << "\n" << host::HostOptions::usage("quillreels");
        return 2;
    }
    platform->launch();

    int status = 0;
    // A failed script sets the status to 1, which also skips the timed run and the final
    // screenshot below.
    if (!options.script.empty() && !script.run(*platform, std::cout, error)) {
        std::cerr << "quillreels: " << error << "\n";
        status = 1;
    }
    if (status == 0) {
        if (options.seconds) {
            // The option counts the whole run and not the time after the script: with 10 seconds
            // asked and 4 already elapsed, 6 more are played.
            platform->advance(*options.seconds - platform->elapsed());
        } else if (!options.headless) {
            while (!platform->quitRequested()) platform->frame();
        } else if (options.script.empty()) {
            platform->frame();  // a headless run with nothing to do still draws one frame
        }
        if (!options.screenshot.empty() && !platform->screenshot(options.screenshot)) {
            std::cerr << "quillreels: cannot write the screenshot " << options.screenshot << "\n";
            status = 1;
        }
    }
    // Sent only when no quit is under way, so a window the player closed is not asked to close a
    // second time.
    if (!platform->quitRequested()) platform->requestQuit();

    // The director is reset and the alert handler, a DesktopPlatform function, is removed while
    // the platform still exists; the platform goes last.
    engine::Director::shared().reset();
    engine::setAssertHandler(nullptr);
    platform.reset();
    return status;
}
