# The game's spine: the game context, the player profile and its value stores, the
# machine registry, the host reports and the start-up sequence.
quill_library(game_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Game.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameDataManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameHostReports.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameStartup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MyKeypadDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaveAppData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScrambledText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreenShape.cpp
    ${CMAKE_CURRENT_LIST_DIR}/User.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZephConfig.cpp
  LIBS engine_core engine_scene engine_audio bridge game_slot_rules CURL::libcurl)
