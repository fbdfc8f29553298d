# The dialog toolkit, label and button helpers, the countdown clock, the shop,
# purchases and rewarded adverts.
quill_library(game_ui
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BoxedPoint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BubbleLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ButtonCallback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BuyItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BuyLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Click.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DSUtility.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogTableView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EdgeLabelTTF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InAppPurchase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MyMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NewPromotionsLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NewbiePackerLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NoTouchLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OfferLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProductCatalogue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PromotionsLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RemoveClean.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RewardAD.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShadowLabelTTF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TipsLayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UtilityTools.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WatchADTipsLayer.cpp
  LIBS game_core engine_scene engine_audio bridge)
