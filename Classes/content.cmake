# Content delivery: the slot-list service, package transfers, checksums, unpacking
# and the preloaded machines.
set(content_libs engine_core engine_net PkgConfig::MINIZIP ZLIB::ZLIB OpenSSL::Crypto CURL::libcurl Threads::Threads)
# The registry, the profile and the game context live in game_core, declared by a
# fragment that may come after this one.
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/core.cmake")
  list(APPEND content_libs game_core)
endif()
quill_library(game_content
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CommonUtility.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameNetworking.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SlotUpdate.cpp
  LIBS ${content_libs})
