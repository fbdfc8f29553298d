# A frame of 500 sprites through the scene graph against the same quads through the
# engine's filler directly (and a raw SDL2 loop), on the software canvas.
quill_benchmark(render_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp
  LIBS engine_render engine_scene engine_core SDL2::SDL2)
