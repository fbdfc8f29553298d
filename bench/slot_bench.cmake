# The spin rules' speed against the random draws they are made of: paid spins, the
# generator alone, grid evaluation and spin cycles on one thread and all.
quill_benchmark(slot_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/slot_bench.cpp
    ${PROJECT_SOURCE_DIR}/tools/slotsim/MachineFiles.cpp
    ${PROJECT_SOURCE_DIR}/tools/slotsim/SimulationStats.cpp
    ${PROJECT_SOURCE_DIR}/tools/slotsim/Simulator.cpp
  LIBS game_slot_rules engine_core)
target_include_directories(slot_bench PRIVATE "${PROJECT_SOURCE_DIR}")
target_compile_definitions(slot_bench PRIVATE QUILL_SLOTSIM_CONFIG_DIR="${PROJECT_SOURCE_DIR}/iPhone")
