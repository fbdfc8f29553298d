# The scripted test host, shared by the suites that drive the game through its host.
include_guard(GLOBAL)
add_library(scripted_host STATIC "${CMAKE_CURRENT_LIST_DIR}/ScriptedHost.cpp")
target_include_directories(scripted_host PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(scripted_host PUBLIC bridge engine_core)
quill_warnings(scripted_host)
