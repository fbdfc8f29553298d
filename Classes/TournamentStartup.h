#pragma once
// Plugs the tournament into the start-up sequence: the pending Lucky Mode report and
// the prize of the last leaderboard (GameStartup::hooks), and the prize message.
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
