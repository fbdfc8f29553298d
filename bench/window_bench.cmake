# The game in a real window without a GPU (Xvfb when there is no display): CPU of the idle
# lobby and the slot screen at rest against a bare SDL loop, each a process of its own.
if(TARGET quillreels)
  quill_benchmark(window_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp
    LIBS SDL2::SDL2)
  target_compile_definitions(window_bench PRIVATE QUILL_GAME_BINARY="$<TARGET_FILE:quillreels>")
  target_include_directories(window_bench PRIVATE ${PROJECT_SOURCE_DIR})
  add_dependencies(window_bench quillreels)
endif()
