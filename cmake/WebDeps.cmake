# The libraries of the web build, made by scripts/web-setup with emscripten
# from Debian's source packages, under the names the native build's package
# lookups give them.
set(KESTOMAR_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
  "Prefix of the emscripten builds of SDL2, SDL2_mixer, pugixml, SQLite and stb's headers")
if(NOT EXISTS "${KESTOMAR_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No web dependencies in ${KESTOMAR_WEB_DEPS}: run scripts/web-setup first")
endif()

function(kestomar_web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${KESTOMAR_WEB_DEPS}/include ${KESTOMAR_WEB_DEPS}/include/SDL2)
  foreach(lib ${ARGN})
    target_link_libraries(${name} INTERFACE ${KESTOMAR_WEB_DEPS}/lib/${lib})
  endforeach()
endfunction()

kestomar_web_library(PkgConfig::SDL2 libSDL2.a)
kestomar_web_library(PkgConfig::SDL2_MIXER libSDL2_mixer.a)
kestomar_web_library(PkgConfig::PUGIXML libpugixml.a)
kestomar_web_library(PkgConfig::STB)
# Emscripten's own: WebGL behind the GLES 2 headers.
kestomar_web_library(PkgConfig::GLESV2)
set(SQLite3_INCLUDE_DIR ${KESTOMAR_WEB_DEPS}/include CACHE PATH "")
set(SQLite3_LIBRARY ${KESTOMAR_WEB_DEPS}/lib/libsqlite3.a CACHE FILEPATH "")
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)

# Emscripten's clang counts -Woverloaded-virtual in -Wall; the scene-graph
# objects' init(...) overloads beside Node::init() are on purpose.
target_compile_options(kestomar_options INTERFACE -Wno-overloaded-virtual)
