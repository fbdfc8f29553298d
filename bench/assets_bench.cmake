# The asset pipeline: one full generation on two threads (the target is well under two
# minutes on two cores), and the pieces it spends its time on.
quill_benchmark(assets_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/assets_bench.cpp LIBS assetgen_lib)
target_compile_definitions(assets_bench PRIVATE QUILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
