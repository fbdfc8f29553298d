# Helpers shared by every folder's CMakeLists.txt.

# Our own code compiles with warnings as errors; third-party headers come in as SYSTEM.
# GCC 12's -Wrestrict misfires on inlined std::string concatenation in optimised builds
# (a known compiler fault, not a fault of the code), so it is not an error there.
function(quill_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wno-unused-parameter -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # The fuzz build uses clang, whose warnings differ from GCC's; the warnings that
  # fail a build are the ones the GCC builds enforce.
  if(QUILL_FUZZ)
    target_compile_options(${target} PRIVATE -Wno-error)
  endif()
endfunction()

# quill_library(NAME SOURCES <files...> LIBS <targets...>)
# A static library of our own code; the repository root is its include root, so
# headers are included as "engine/core/Ref.h", "Classes/slot/Slot.h".
function(quill_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  quill_warnings(${name})
endfunction()

# quill_test(NAME LABEL <layer> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program; each test case becomes a CTest test labelled with its layer.
function(quill_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  quill_warnings(${name})
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()

# quill_benchmark(NAME SOURCES <files...> LIBS <targets...>)
function(quill_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
  quill_warnings(${name})
endfunction()
