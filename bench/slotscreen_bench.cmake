# A slot-screen frame during a cascade (blinking lines, a coin shower, falling symbols):
# update and software render at 1136 x 640, against the 16.7 ms frame budget.
quill_benchmark(slotscreen_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/slotscreen_bench.cpp
  LIBS game_slotscreen engine_render)
target_include_directories(slotscreen_bench PRIVATE "${PROJECT_SOURCE_DIR}")
target_compile_definitions(slotscreen_bench PRIVATE QUILL_RESOURCE_DIR="${QUILL_RESOURCE_DIR}")
add_dependencies(slotscreen_bench resources)
