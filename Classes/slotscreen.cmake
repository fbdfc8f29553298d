# The slot screen: the machine screen itself, the win presentation (lines, coin
# shower, big-win banner), the booster dialog, the level-up dialog, the pay table and
# the notification board. Its countdown clock lives in game_ui.
quill_library(game_slotscreen
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AnimationBigWin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoosterUserLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DelLineSprite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FiveInARowBanner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LevelUpLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LineSprite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotifactionBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OneCoinWinAnimation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PayTableLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SlotLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WinCoinsAnimation.cpp
  LIBS game_lobby game_minigames game_tournament game_ui game_slot game_specials
       game_core game_content bridge engine_scene engine_audio engine_core)
