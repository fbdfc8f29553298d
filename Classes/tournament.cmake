# The Lucky Mode tournament screens: the waiting screen that reports runs and fetches
# the leaderboard, the leaderboard, its help, the name entry, and the start-up hooks.
# The requests themselves are GameNetworking's (game_content). The lobby's leaderboard
# button gets its screen from here, so this sits above the lobby.
quill_library(game_tournament
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AskUserNameLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MatchModeHelpLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RankingLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TournamentStartup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaitingLayer.cpp
  LIBS game_lobby game_ui game_slot game_content game_core engine_scene engine_audio engine_core)
