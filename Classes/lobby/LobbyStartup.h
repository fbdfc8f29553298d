#pragma once
// Plugs the lobby into the start-up sequence: the first scene is the home screen, with
// the sound settings the player left behind.
class LobbyStartup {
public:
    // Installs GameStartup::hooks().runLobby. Call once before the host launches.
    static void install();
};
