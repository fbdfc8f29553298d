#pragma once
// What the game context needs of the lobby screen (`HomeLayer`) while it exists.
// The game core sits below the lobby, so it reaches it through this interface;
// `HomeLayer` implements it and registers itself with Game::setCurHomeLayer.
class LobbyOnScreen {
public:
    virtual ~LobbyOnScreen() = default;

    // Rebuilds everything the lobby shows from the profile and the registry.
    virtual void updateUI() = 0;
    // Refreshes only the top bar: coins, gems, level.
    virtual void refreshTopUIOnly() = 0;
    // Refreshes the timed free-bonus button (after the app returns to the foreground).
    virtual void refreshBonusClick() = 0;
};
