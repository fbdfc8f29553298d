# The lobby: the home screen with its free bonus and loading screen, the carousel of
# machine cards, collections, the lucky wheel and the settings.
quill_library(game_lobby
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CollectionLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HomeLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoadingLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LobbyStartup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SlotCard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SlotScrollView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TurnTableLayer.cpp
  LIBS game_ui game_content game_core engine_scene engine_audio engine_core bridge)
