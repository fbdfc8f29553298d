# The slot machine. `game_slot_rules` holds the decisions of a spin in plain code
# (configuration, shuffle, fills, evaluation, special placement, the spin cycle), so
# the balance simulator runs them without a scene graph; `game_slot` adds the loader
# and the animated machine.
quill_library(game_slot_rules
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GridEvaluator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LineEvaluator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MachineConfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PayTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RandomSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReelColumn.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SeededRandomSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SlotRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpecialPlacement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpecialWinConfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpinCycle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StripShuffle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SlotDataManager.cpp
  LIBS engine_core)

# Everything the game links; the animated machine joins once the scene graph is in.
add_library(game_slot INTERFACE)
target_link_libraries(game_slot INTERFACE game_slot_rules)
