#pragma once
// Plugs the tournament into the start-up sequence: the pending Lucky Mode report and
// the prize of the last leaderboard (GameStartup::hooks), the prize message, and the
// lobby's leaderboard button (a mode-1 waiting screen).
//
// The host calls TournamentStartup::installHooks() once, before
// GameStartup::applicationDidFinishLaunching. The tournament server's address is the
// setting GameNetworking::kTournamentUrlKey ("TournamentServerURL").
class TournamentStartup {
public:
    static void installHooks();
    // The "Congratulations!" message of a prize: on the lobby when it is the screen
    // shown, on the machine screen when the machine is idle, else nowhere (the coins
    // are paid and saved either way).
    static void showPrize(double bonus);
};
