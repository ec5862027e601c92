# Warnings and sanitizers for the project's own targets. Third-party headers
# come in as SYSTEM includes so -Werror only judges our code.
option(KESTOMAR_WERROR "Warnings fail the build" ON)
add_library(kestomar_options INTERFACE)
target_compile_options(kestomar_options INTERFACE
  -Wall -Wextra $<$<BOOL:${KESTOMAR_WERROR}>:-Werror> -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter
  # GCC 12 reports impossible overlaps inside libstdc++'s string code when
  # optimising (its bug 105329); the warning says nothing about our code there.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

if(KESTOMAR_SANITIZE)
  string(REPLACE ";" "," _san "${KESTOMAR_SANITIZE}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_san})
endif()
if(KESTOMAR_FUZZ)
  # Coverage for libFuzzer everywhere; only the fuzz programs link its main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Adds a GoogleTest executable made of every source in a folder.
function(kestomar_add_test_suite name folder)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT _sources)
    message(STATUS "${name}: no sources yet in ${folder}")
    return()
  endif()
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE kestomar_options ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
