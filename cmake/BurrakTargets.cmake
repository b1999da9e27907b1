# Helpers shared by every target of the project.

# Warnings are errors in our own code; third-party headers come in as system includes.
function(burrak_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

function(burrak_sanitizers target)
  if(BURRAK_ASAN)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(BURRAK_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  if(BURRAK_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  endif()
endfunction()

# burrak_library(name DIR <dir> [DEPS public...] [PRIVATE_DEPS ...])
# A layer library: sources in <dir>/src, public headers in <dir>/include.
function(burrak_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/src/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${ARG_DIR}/include PRIVATE ${ARG_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    burrak_warnings(${name})
    burrak_sanitizers(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# burrak_executable(name SOURCES ... DEPS ...)
function(burrak_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  add_dependencies(${name} burrak_assets)
  burrak_warnings(${name})
  burrak_sanitizers(${name})
endfunction()

# The test programs that matter most on the phone's CPU: terrain, core, game rules (core, player,
# world), audio synthesis and save files (in game core). ./test cross-builds only these for arm64
# (the target burrak_phone_tests, with burrak-sim for the whole-program checks of tests/portable)
# and runs what carries the label "phone" under the emulator.
set(BURRAK_PHONE_TESTS
  burrak_tests_engine_core burrak_tests_engine_terrain burrak_tests_engine_audio
  burrak_tests_game_core burrak_tests_game_player burrak_tests_game_world burrak_tests_game_audio)

# The test programs whose cases drive the real burrak through its interface for hundreds of frames:
# their time goes into the software GL driver, which no sanitizer sees into. They carry the label
# "programs-slow-gl" (which `ctest -L programs` matches too); the sanitizer tree of ./test is
# configured with BURRAK_SLOW_GL off, which leaves them
# out (not built, no cases). BurrakEndToEnd (burrak_tests_app) stays in every tree.
set(BURRAK_SLOW_GL_TESTS burrak_tests_desktop_programs burrak_tests_screens_programs)

# A renamed or removed test program must not quietly drop out of the phone's run, nor come back
# into the sanitizer tree.
function(burrak_check_phone_tests)
  foreach(name ${BURRAK_PHONE_TESTS})
    if(NOT TARGET ${name})
      message(FATAL_ERROR "BURRAK_PHONE_TESTS names ${name}, which is not a test program (cmake/BurrakTargets.cmake)")
    endif()
  endforeach()
  if(TARGET burrak)
    foreach(name ${BURRAK_SLOW_GL_TESTS})
      if(NOT TARGET ${name})
        message(FATAL_ERROR "BURRAK_SLOW_GL_TESTS names ${name}, which is not a test program (cmake/BurrakTargets.cmake)")
      endif()
    endforeach()
  endif()
endfunction()
if(BURRAK_TESTS)
  add_custom_target(burrak_phone_tests)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL burrak_check_phone_tests)
endif()

# burrak_test(name SOURCES ... DEPS ... [PROGRAMS] [LABEL label]): a GoogleTest executable whose cases CTest lists
# one by one. PROGRAMS marks one whose cases start burrak or burrak-sim themselves: they carry the
# label "programs", which the cross-built run under an emulator leaves out (the inner start would
# need the emulator in front of it too). The programs of BURRAK_PHONE_TESTS carry the label "phone";
# LABEL gives any other one its own.
function(burrak_test name)
  cmake_parse_arguments(ARG "PROGRAMS" "LABEL" "SOURCES;DEPS" ${ARGN})
  set(labels "")
  if(ARG_LABEL)
    set(labels LABELS ${ARG_LABEL})
  elseif(name IN_LIST BURRAK_SLOW_GL_TESTS)
    set(labels LABELS programs-slow-gl)
  elseif(ARG_PROGRAMS)
    set(labels LABELS programs)
  elseif(name IN_LIST BURRAK_PHONE_TESTS)
    set(labels LABELS phone)
    add_dependencies(burrak_phone_tests ${name})
  endif()
  burrak_executable(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  if(name IN_LIST BURRAK_SLOW_GL_TESTS AND NOT BURRAK_SLOW_GL)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  # Parameterised cases are listed by their names (or index), never by the printed bytes of their
  # parameter, which differ between builds.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "BURRAK_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${labels})
endfunction()
