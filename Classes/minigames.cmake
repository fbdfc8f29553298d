# The mini-games pushed over the slot screen: the card double-up and the risk bonus game.
quill_library(game_minigames
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BonusGameLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PokerDoubleLayer.cpp
  LIBS game_slot game_ui game_core engine_scene engine_audio engine_core)
