# The special symbols' rewards: the treasure-map piece board and its game, the diamond
# pool widget and the chest panel. The spin controller (game_slot) builds the board and
# the panel and runs their flows, and these read the machine back, so the two static
# libraries name each other; CMake links such a pair as one.
quill_library(game_specials
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BonusPool.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChestPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PuzzleGame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TreasureMapLayer.cpp
  LIBS game_slot game_ui engine_scene engine_audio engine_core)
target_link_libraries(game_slot PUBLIC game_specials game_ui)
