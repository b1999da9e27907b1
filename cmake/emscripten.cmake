# The web build: WebAssembly and WebGL2 through emscripten (Debian's package), against the
# libraries scripts/build-web-deps builds from Debian's source packages into its cache:
#   emcmake cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DBURRAK_WEB_DEPS=<cache>
# (./play --web does all of it). Emscripten's own toolchain file does the compiling; this one
# points the find calls and pkg-config at the cache, and builds everything with threads.
if(DEFINED ENV{EMSCRIPTEN})
  set(burrak_emscripten_root $ENV{EMSCRIPTEN})
else()
  set(burrak_emscripten_root /usr/share/emscripten)
endif()
include(${burrak_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

set(BURRAK_WEB_DEPS "$ENV{BURRAK_WEB_DEPS}" CACHE PATH "The web libraries' folder (scripts/build-web-deps prints it)")
# The configure checks' own small projects read this file too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BURRAK_WEB_DEPS)
if(NOT BURRAK_WEB_DEPS OR NOT EXISTS "${BURRAK_WEB_DEPS}/.complete")
  message(FATAL_ERROR "BURRAK_WEB_DEPS must name the folder scripts/build-web-deps built (got '${BURRAK_WEB_DEPS}')")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${BURRAK_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${BURRAK_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${BURRAK_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The libraries are static: pkg-config names what each one needs too (libpng's zlib).
set(PKG_CONFIG_ARGN --static CACHE STRING "")
# pkg-config itself is the host's.
find_program(PKG_CONFIG_EXECUTABLE pkg-config NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# The game's worker threads (terrain, saves, web requests) are real threads in the browser too:
# every object is compiled for shared memory.
set(CMAKE_C_FLAGS_INIT "-pthread")
set(CMAKE_CXX_FLAGS_INIT "-pthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-pthread")
