# The layering held against every include, not only the root-relative ones
# the build's include roots govern: a relative path resolves beside its file
# whatever the target links, and the system folders hold SDL, EGL and GLES2
# for anyone who names them.
#
#   cmake -DSOURCE_DIR=<tree> -P CheckIncludes.cmake                 the tree
#   cmake -DSOURCE_DIR=<tree> -DPROBES=<file> -P CheckIncludes.cmake the probes
#
# Each include is refused when it is relative and lands outside its file's
# layer, when it names SDL, EGL, GLES2 or JNI outside the layers that may use
# them, or when the file it reaches belongs to a layer its own may not see.
# A probe file holds lines "refuse|allow <as-path> <include>": the include is
# checked as if it stood in a file at <as-path>.

cmake_minimum_required(VERSION 3.25)

# Layers by folder; the first match wins.
set(layer_patterns
  "^engine/base/" base
  "^engine/(scene|actions|events|scheduler|director|io|audio)/" core
  "^engine/(render|label|ui)/" gl
  "^engine/platform/" platform
  "^engine/testing/" testing
  "^Classes/Data/" gamedata
  "^Classes/" game
  "^host/common/" host_common
  "^host/desktop/services/" host_services
  "^host/desktop/" host_desktop
  "^host/web/" host_web
  "^host/jni/" host_jni
  "^tools/assetgen/" assetgen
  "^server/" server
  "^tests/" tests
  "^bench/" bench)

# What each layer may include (its own layer always).
set(all_layers base core gl platform testing gamedata game host_common host_services host_desktop host_web host_jni
  assetgen server
  tests bench)
set(sees_base "")
set(sees_core base)
set(sees_gl base core)
set(sees_platform base core gl)
set(sees_testing base core gl)
set(sees_gamedata base)
set(sees_game base core gl gamedata)
set(sees_host_common base core gl platform gamedata game host_services)
set(sees_host_services base core gl platform gamedata game)
set(sees_host_desktop base core gl platform gamedata game host_common host_services)
set(sees_host_web base core gl platform gamedata game host_common host_services host_desktop)
set(sees_host_jni base core gl gamedata game)
set(sees_assetgen base gamedata)
set(sees_server base core gamedata game host_common)
set(sees_tests ${all_layers})
set(sees_bench ${all_layers})

# System headers and the layers that may name them.
set(system_rules
  "^(SDL2/|SDL\\.h$|SDL_[A-Za-z0-9_]*\\.h$)" "SDL" "platform,host_common,host_services,host_desktop,host_web,tests,bench"
  "^(EGL|KHR)/" "EGL" "platform,tests,bench"
  "^(GLES2|GLES3|GL)/" "GLES2" "gl,platform,tests,bench"
  "^jni\\.h$" "JNI" "host_jni,tests")

# Folders that quoted includes resolve against after the file's own folder,
# as the targets' include roots do.
set(include_roots . Classes host/common host/desktop host/desktop/services host/desktop/autoplay host/web host/jni
  tools/assetgen tests/game tests/e2e tests/Support tests/fuzz bench/probe bench/alloccount)

# The folder a relative include may not leave: one build layer (the engine's
# core is base and the rest of its modules; the game is Classes/).
function(unit_of layer out)
  if(layer STREQUAL "base")
    set(layer core)
  elseif(layer STREQUAL "gamedata")
    set(layer game)
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

function(layer_of path out)
  set(patterns ${layer_patterns})
  while(patterns)
    list(POP_FRONT patterns pattern layer)
    if(path MATCHES "${pattern}")
      set(${out} ${layer} PARENT_SCOPE)
      return()
    endif()
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Appends to `problems` in the caller when the include (with its <> or "")
# may not stand in a file at `file` (relative to SOURCE_DIR).
function(check_include file include)
  layer_of("${file}" layer)
  if(NOT layer)
    return()
  endif()
  string(SUBSTRING "${include}" 0 1 open)
  string(LENGTH "${include}" length)
  math(EXPR inner_length "${length} - 2")
  string(SUBSTRING "${include}" 1 ${inner_length} name)
  set(where "${file}: #include ${include}")

  if(open STREQUAL "<")
    set(rules ${system_rules})
    while(rules)
      list(POP_FRONT rules pattern what allowed)
      string(REPLACE "," ";" allowed_layers "${allowed}")
      if(name MATCHES "${pattern}" AND NOT layer IN_LIST allowed_layers)
        string(REPLACE "," ", " allowed "${allowed}")
        list(APPEND problems "${where}: ${what} belongs to ${allowed}, not to ${layer}")
      endif()
    endwhile()
    set(problems ${problems} PARENT_SCOPE)
    return()
  endif()

  cmake_path(GET file PARENT_PATH folder)
  if(name MATCHES "(^|/)\\.\\.?/")
    cmake_path(APPEND folder "${name}" OUTPUT_VARIABLE target)
    cmake_path(NORMAL_PATH target)
    layer_of("${target}" target_layer)
    unit_of("${layer}" unit)
    unit_of("${target_layer}" target_unit)
    if(NOT target_unit STREQUAL unit)
      if(NOT target_layer)
        set(target_layer "no layer")
      endif()
      list(APPEND problems "${where}: a relative include leaves ${layer} for ${target_layer} (${target})")
      set(problems ${problems} PARENT_SCOPE)
      return()
    endif()
  endif()

  # The file it reaches: beside the includer first, then the include roots.
  set(target "")
  foreach(root IN ITEMS "${folder}" ${include_roots})
    cmake_path(APPEND root "${name}" OUTPUT_VARIABLE candidate)
    cmake_path(NORMAL_PATH candidate)
    if(EXISTS "${SOURCE_DIR}/${candidate}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${candidate}")
      set(target "${candidate}")
      break()
    endif()
  endforeach()
  if(NOT target)
    return() # generated in the build tree, or a system header in quotes
  endif()
  layer_of("${target}" target_layer)
  if(NOT target_layer OR target_layer STREQUAL layer OR target_layer IN_LIST sees_${layer})
    return()
  endif()
  list(APPEND problems "${where}: ${layer} may not include ${target_layer} (${target})")
  set(problems ${problems} PARENT_SCOPE)
endfunction()

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> [-DPROBES=<file>] -P CheckIncludes.cmake")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(include_regex "^[ \t]*#[ \t]*include[ \t]*([<\"][^>\"]+[>\"])")

if(PROBES)
  # Each probe must get the verdict it names, so a check that refuses
  # everything fails as surely as one that refuses nothing.
  file(STRINGS "${PROBES}" lines REGEX "^(refuse|allow) ")
  set(failures)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^(refuse|allow) ([^ ]+) (.+)$")
      message(FATAL_ERROR "bad probe line: ${line}")
    endif()
    set(expect ${CMAKE_MATCH_1})
    set(as ${CMAKE_MATCH_2})
    set(include ${CMAKE_MATCH_3})
    set(problems)
    check_include("${as}" "${include}")
    if(expect STREQUAL "refuse" AND NOT problems)
      list(APPEND failures "passed, but must be refused: ${as}: #include ${include}")
    elseif(expect STREQUAL "allow" AND problems)
      list(APPEND failures "refused, but must pass: ${problems}")
    else()
      message(STATUS "${expect}: ${as}: #include ${include}")
    endif()
  endforeach()
  if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
  endif()
  return()
endif()

set(problems)
set(count 0)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES false
  "${SOURCE_DIR}/engine/*" "${SOURCE_DIR}/Classes/*" "${SOURCE_DIR}/host/*" "${SOURCE_DIR}/tools/*"
  "${SOURCE_DIR}/server/*" "${SOURCE_DIR}/tests/*" "${SOURCE_DIR}/bench/*")
foreach(file IN LISTS sources)
  if(NOT file MATCHES "\\.(h|hpp|hh|c|cc|cpp|cxx|inl|mm)$" OR file MATCHES "(^|/)node_modules/")
    continue()
  endif()
  math(EXPR count "${count} + 1")
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "${include_regex}")
  foreach(line IN LISTS lines)
    if(line MATCHES "${include_regex}")
      check_include("${file}" "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
if(problems)
  list(LENGTH problems n)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${n} include(s) cross the layers:\n${text}")
endif()
message(STATUS "includes of ${count} files stay in their layers")
