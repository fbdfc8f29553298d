# Property-list reading speed on a generated 1 MB slot list, against Python's plistlib.
quill_benchmark(plist_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/plist_bench.cpp LIBS engine_core)
