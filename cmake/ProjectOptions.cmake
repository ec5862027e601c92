# Warnings and sanitizers for the project's own targets. Third-party headers
# come in as SYSTEM includes so -Werror only judges our code.
option(KESTOMAR_WERROR "Warnings fail the build" ON)
add_library(kestomar_options INTERFACE)
target_compile_options(kestomar_options INTERFACE
  -Wall -Wextra $<$<BOOL:${KESTOMAR_WERROR}>:-Werror> -Wshadow -Wnon-virtual-dtor -Wconversion -Wno-unused-parameter
  # GCC 12 reports impossible overlaps inside libstdc++'s string code when
  # optimising (its bug 105329); the warning says nothing about our code there.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
  # clang's -Wconversion also takes in sign conversions, which GCC's leaves
  # out for C++: container indices from ints and enums are not faults here.
  $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>
  # A replay must come to the same result on every build (docs/DETERMINISM.md):
  # no fused multiply-adds where one compiler or target would fuse and
  # another not, and IEEE arithmetic as written.
  -ffp-contract=off -fno-fast-math)

# lld links the big test programs several times faster than the default
# linker; without it the default links as before. Emscripten has its own.
if(NOT EMSCRIPTEN)
  find_program(KESTOMAR_LLD ld.lld)
  if(KESTOMAR_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Debug sections compressed: they are most of every object and program, and
# one CI run keeps six builds on one disk.
if(NOT EMSCRIPTEN)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()

if(KESTOMAR_SANITIZE)
  string(REPLACE ";" "," _san "${KESTOMAR_SANITIZE}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_san})
endif()
if(KESTOMAR_FUZZ)
  # Coverage for libFuzzer everywhere; only the fuzz programs link its main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Adds a GoogleTest executable made of every source in a folder but those in
# Support/ folders: kestomar_add_test_suite(name folder [TIMEOUT s] libraries...).
# Suites whose names end in "Threads" carry the CTest label `threads`; the
# `thread_tests` target builds every program that holds one.
function(kestomar_add_test_suite name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "TIMEOUT" "")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/Support/")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE kestomar_options ${arg_UNPARSED_ARGUMENTS}
    GTest::gtest GTest::gmock GTest::gtest_main)
  # Every source of a suite parses GoogleTest and the same standard headers:
  # parsed once per program, that is about a third of each source's compile.
  # The header costs seconds to build, so only larger suites take one. Debug
  # builds only: with a precompiled header GCC 12 no longer keeps its
  # optimiser's false alarms inside the standard headers to itself, and
  # -Werror fails the release build on them.
  list(LENGTH sources count)
  if(count GREATER_EQUAL 10 AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <algorithm> <filesystem> <functional> <memory> <string> <vector>)
  endif()
  gtest_discover_tests(${name} TEST_FILTER "-*Threads.*" DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${arg_TIMEOUT})
  foreach(source IN LISTS sources)
    file(STRINGS ${source} threaded REGEX "^TEST(_F|_P)?\\([A-Za-z0-9_]*Threads,")
    if(threaded)
      gtest_discover_tests(${name} TEST_FILTER "*Threads.*" DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${arg_TIMEOUT} LABELS threads)
      add_dependencies(thread_tests ${name})
      break()
    endif()
  endforeach()
endfunction()
