#pragma once
// The host runs these once the native side has its drawing surface, and on the
// application's lifecycle events. Everything here runs on the engine's main thread.
//
// Start-up, in order: network library; host store bridge; screen shape and design
// resolution; frame interval; scrambled value store; game context (profile) and
// registry, whose file is then flushed; packaged-resource directory "iPhone";
// preloaded machines; slot-list request; the lobby; a pending Lucky Mode report and
// the last tournament result; "checkservercmd"; the back-key delegate. Nothing waits
// for the network.
//
// The preloaded install, the slot-list request, the lobby scene and the tournament
// calls belong to other parts of the game; they plug in through hooks() and are
// skipped, with a log line, until they do.
#include <functional>

#include "Classes/core/ScreenShape.h"

class GameStartup {
public:
    struct Hooks {
        std::function<void()> installPreloadedSlot;
        std::function<void()> requestSlotList;
        std::function<void()> runLobby;
        std::function<void()> uploadMatchScoreAtLaunch;
        std::function<void()> getMatchWinData;
        // Where the play-area offset goes (the layout helpers read it from there).
        std::function<void(int offsetX)> setFullScreenOffsetX;
    };
    static Hooks& hooks();

    // Always reports success to the engine.
    static bool applicationDidFinishLaunching();
    // Pause the director, save the profile, pause the music.
    static void applicationDidEnterBackground();
    // Resume the director and the music, "checkservercmd", refresh the lobby's bonus.
    static void applicationWillEnterForeground();

    // The layout the start-up chose from the host's answer.
    static const ScreenShape& screenShape();
};
