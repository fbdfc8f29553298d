# The tournament server under load, over SQLite and Redis, beside redis-benchmark.
if(TARGET quillreels_server)
  quill_benchmark(server_load
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/server_load.cpp" "${PROJECT_SOURCE_DIR}/tests/server/ServerTestSupport.cpp"
    LIBS quillreels_server tinyxml2::tinyxml2 PkgConfig::HIREDIS)
endif()
