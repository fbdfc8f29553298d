# The SQLite store under five minutes of steady load: latency and the log's size.
if(TARGET quillreels_server)
  include("${PROJECT_SOURCE_DIR}/tests/support/LoopbackServer.cmake")
  quill_benchmark(server_soak
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/server_soak.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/load/LoadClient.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/load/LoadOptions.cpp"
            "${CMAKE_CURRENT_LIST_DIR}/load/TournamentLoad.cpp"
    LIBS quillreels_server PkgConfig::QUILL_TEST_HTTPLIB)
endif()
