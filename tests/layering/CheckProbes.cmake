# Builds each layering probe: `allowed` must build, every other one must fail
# on its include (a missing file), not on anything else.
foreach(probe IN LISTS PROBES)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layering_probe_${probe}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(probe STREQUAL "allowed")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "the allowed probe does not build, so the others prove nothing:\n${output}")
    endif()
  elseif(result EQUAL 0)
    message(FATAL_ERROR "a game source that includes the ${probe} probe's header builds; the layers leak")
  elseif(NOT output MATCHES "probe_${probe}\\.cpp:1:[0-9:]* fatal error: [^\n]*(No such file or directory|file not found)")
    message(FATAL_ERROR "the ${probe} probe failed, but not on its include:\n${output}")
  else()
    message(STATUS "${probe}: refused")
  endif()
endforeach()
