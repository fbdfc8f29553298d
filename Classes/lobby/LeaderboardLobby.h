#pragma once
// What the tournament screens need of the lobby (`HomeLayer`): after a rename from its
// leaderboard, a fresh leaderboard screen opened exactly as its ranking button does.
// The lobby implements it beside LobbyOnScreen; the waiting screen finds it through
// Game::getCurHomeLayer. A lobby without it gets the new screen added by the waiting
// screen itself.
class LeaderboardLobby {
public:
    virtual ~LeaderboardLobby() = default;
    virtual void renameActionLearderBoard() = 0;
};
