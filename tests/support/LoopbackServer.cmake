# The loopback test server, shared by the suites that talk to a real server.
include_guard(GLOBAL)
pkg_check_modules(QUILL_TEST_HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
add_library(loopback_server STATIC "${CMAKE_CURRENT_LIST_DIR}/LoopbackServer.cpp")
target_include_directories(loopback_server PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(loopback_server PUBLIC PkgConfig::QUILL_TEST_HTTPLIB OpenSSL::SSL OpenSSL::Crypto
                                              engine_core Threads::Threads)
quill_warnings(loopback_server)
