# The profile's save (every fifth spin and every trip to the background), the
# registry's flush and the scrambled value store's text work.
quill_benchmark(core_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_bench.cpp LIBS game_core)
target_compile_definitions(core_bench PRIVATE QUILL_PACKAGED_DIR="${PROJECT_SOURCE_DIR}/iPhone")
