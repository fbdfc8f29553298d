# Content delivery against the standard tools on one 50 MB package: MD5 against
# md5sum, unpacking against Info-ZIP unzip, download against the curl command.
include("${PROJECT_SOURCE_DIR}/tests/support/LoopbackServer.cmake")
quill_benchmark(content_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/content_bench.cpp
  LIBS game_content loopback_server PkgConfig::MINIZIP ZLIB::ZLIB)
