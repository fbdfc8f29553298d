#pragma once
// `quillreels --slot N` opens machine N straight after start-up instead of the lobby
// (at the stored music and effects volumes, as the lobby's start sets them), for testing
// a machine and for scripts. The machine screen is also what the loading screen opens
// when the lobby asks for a machine.
#include <optional>

namespace host {

class SlotLauncher {
public:
    // Lets the loading screen build machine screens, and with `slotID` makes the first
    // scene of start-up that machine in normal play (the lobby when it is not
    // installed). Call after the lobby's start-up hooks are in place, before launch.
    static void install(std::optional<int> slotID);
};

}  // namespace host
