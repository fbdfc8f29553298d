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
    ${CMAKE_CURRENT_LIST_DIR}/SlotRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpecialPlacement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpecialWinConfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpinCycle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StripShuffle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SlotDataManager.cpp
  LIBS engine_core)

# The animated machine: reels and symbols on the slot screen, the evaluation objects
# the win presentation reads, and the spin controller.
quill_library(game_slot
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LineResult.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LuckyModeRun.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Reel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Slot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpinResult.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Symbol.cpp
  LIBS game_slot_rules game_core game_content engine_scene engine_core)
