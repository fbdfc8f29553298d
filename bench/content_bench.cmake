# Content delivery against the standard tools on one machine package of 2,400 files served
# over HTTPS on loopback: MD5 against md5sum, unpacking against Info-ZIP unzip, download
# against curl, each tool a process of its own.
include("${PROJECT_SOURCE_DIR}/tests/support/LoopbackServer.cmake")
quill_benchmark(content_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/content_bench.cpp
  LIBS game_content loopback_server PkgConfig::MINIZIP ZLIB::ZLIB)
