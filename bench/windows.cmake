# The skinning and crowd benchmarks in the Windows build, run under Wine to
# set beside the Linux build's. Debian ships Google Benchmark built for
# Linux only, so its sources (scripts/test-windows.sh fetches Debian's) are
# built here with this compiler.
if(NOT KB_BENCHMARK_SOURCE_DIR OR NOT EXISTS ${KB_BENCHMARK_SOURCE_DIR}/CMakeLists.txt)
  message(STATUS "No Google Benchmark sources in KB_BENCHMARK_SOURCE_DIR: the Windows benchmarks are left out")
  return()
endif()
set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
set(BENCHMARK_INSTALL_DOCS OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
# Debian's sources take their version from the build; this one says "the
# version of the project() command".
set(GIT_VERSION 0.0.0)
add_subdirectory(${KB_BENCHMARK_SOURCE_DIR} benchmark EXCLUDE_FROM_ALL SYSTEM)
# Not this project's code: its warnings are not ours to fix.
set_property(TARGET benchmark benchmark_main PROPERTY COMPILE_OPTIONS -w)

function(kb_windows_benchmark name)
  add_executable(bench_${name} ${name}.cpp)
  target_link_libraries(bench_${name} PRIVATE ${ARGN} kb_test_support benchmark::benchmark_main)
  kb_offer_host_channel(bench_${name})
endfunction()

kb_windows_benchmark(animation kb_animation)
kb_windows_benchmark(crowd kb_crowd kb_kit)
