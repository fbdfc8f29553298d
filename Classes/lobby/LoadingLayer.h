#pragma once
// The short loading screen between the lobby and a machine, both ways: the loading
// picture with the machine's own icon over it, a report to the host, and after 0.4 s
// the next screen. On the way back it asks the new lobby to show the machine's card and
// to offer the starter pack or a promotion a second later.
//
// The slot screen sits above the lobby, so it installs how its scene is made
// (setSlotSceneMaker). A machine that cannot be opened (no slot screen in the build, or
// its screen failed to build) leads back to the lobby with a log line.
//
// Node names: "loadingBackground", "loadingIcon".
#include <functional>

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

class LoadingLayer : public engine::Layer {
public:
    static constexpr float kWaitSeconds = 0.4f;

    // Clears the current home screen and cross-fades (0.2 s) to the loading screen
    // towards machine `slotID` in `playType` (0 normal play, 1 Lucky Mode).
    static void LoadSlot(int slotID, int playType);
    // Cross-fades (0.15 s) to the loading screen on the way back to the lobby.
    static void LoadHome(int slotID);

    using SlotSceneMaker = std::function<engine::Scene*(int playType, int slotID)>;
    static void setSlotSceneMaker(SlotSceneMaker maker);

    ~LoadingLayer() override;
    const char* getTypeName() const override { return "LoadingLayer"; }
    int getSlotID() const { return slotID_; }
    int getPlayType() const { return playType_; }
    bool isTowardsMachine() const { return towardsMachine_; }

    void onEnter() override;

private:
    LoadingLayer(int slotID, int playType, bool towardsMachine);
    static engine::Scene* scene(int slotID, int playType, bool towardsMachine);
    void buildUI();
    void goOn();

    int slotID_;
    int playType_;
    bool towardsMachine_;
};
