#pragma once
// Attaches the game to the desktop platform: the desktop host's answers to the
// game's commands, the settings the command line overrides, the parts of the game
// that plug into the start-up sequence, and the lifecycle events.
#include "host/DesktopHost.h"
#include "host/DesktopPlatform.h"
#include "host/HostOptions.h"

namespace host {

// `desktop` must outlive the platform's run. Call before DesktopPlatform::launch().
void attachGame(DesktopPlatform& platform, DesktopHost& desktop, const HostOptions& options);

}  // namespace host
