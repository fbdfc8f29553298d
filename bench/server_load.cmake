# The tournament server under load, over SQLite and Redis, beside nginx serving a
# static file and redis-benchmark.
if(TARGET quillreels_server)
  include("${PROJECT_SOURCE_DIR}/tests/support/LoopbackServer.cmake")
  quill_benchmark(server_load
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/server_load.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/load/LoadClient.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/load/LoadOptions.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/load/ReferenceServers.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/load/TournamentLoad.cpp"
            "${PROJECT_SOURCE_DIR}/tests/server/ServerTestSupport.cpp"
    LIBS quillreels_server PkgConfig::QUILL_TEST_HTTPLIB tinyxml2::tinyxml2 PkgConfig::HIREDIS)
endif()
