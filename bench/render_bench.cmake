# A frame of 500 sprites through the scene graph against a raw SDL2 loop (software renderer).
quill_benchmark(render_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp
  LIBS engine_render engine_scene engine_core SDL2::SDL2)
