# Shared compile flags and helpers for every target of the project.
set(KELPLAY_WARNINGS -Wall -Wextra -Wpedantic)
if(KELPLAY_WERROR)
  list(APPEND KELPLAY_WARNINGS -Werror)
endif()

# The sanitizer presets build with -g1: a report needs only functions, files and lines, and full debug
# information makes compiling and linking much slower.
if(KELPLAY_SANITIZE)
  add_compile_options(-fsanitize=${KELPLAY_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KELPLAY_SANITIZE})
endif()

# In the fuzz build every library carries coverage and the sanitizers, so the fuzzers see into the
# readers they feed, not only into their own entry points.
if(KELPLAY_FUZZ)
  # -O1 as fuzzers are usually built: unoptimised, the readers and engines run several times slower.
  add_compile_options(-fsanitize=fuzzer-no-link -O1)
  # Pixel and glyph copying loops: every input runs them whole, and tracing their comparisons costs the
  # fuzzers most of their time while telling them nothing new.
  set(ignore_list ${CMAKE_CURRENT_LIST_DIR}/fuzz_coverage_ignore.txt)
  add_compile_options(-fsanitize-coverage-ignorelist=${ignore_list})
  # Neither ninja nor ccache sees the list as an input: its digest in the flags rebuilds every object
  # when it changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ignore_list})
  file(SHA256 ${ignore_list} ignore_digest)
  string(SUBSTRING ${ignore_digest} 0 16 ignore_digest)
  add_compile_definitions(KELPLAY_COVERAGE_IGNORE_LIST=${ignore_digest})
endif()

# Libraries and test programs are built a few sources to a compile, so that the headers they share are
# read once per batch (a library compiles in a quarter of the time); KELPLAY_UNITY=OFF builds each source
# on its own (to find which one a message is about). Names private to a source must therefore be unique
# within its library or program.
option(KELPLAY_UNITY "Build libraries and test programs in batches of sources" ON)

# Test programs link with lld where it is installed: a sanitized test links in a third of the default
# time. The program keeps the default linker, as its memory tests measure its own pages.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KELPLAY_HAVE_LLD)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# kelplay_library(NAME SOURCES ... DEPS ...)
function(kelplay_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KELPLAY_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${KELPLAY_UNITY} UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# kelplay_test(NAME SOURCES ... DEPS ... [LABELS ...] [ENVIRONMENT ...])
# Tests labelled "tsan" are the threaded ones that scripts/test also runs under ThreadSanitizer.
function(kelplay_test name)
  cmake_parse_arguments(ARG "" "FILTER" "SOURCES;DEPS;LABELS;ENVIRONMENT" ${ARGN})
  # The test's own folder is named only in this small source, so that the others compile the same in
  # every checkout (and share the compiler cache).
  set(environment ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cpp)
  file(CONFIGURE OUTPUT ${environment} CONTENT
    "#define KELPLAY_TEST_DIR \"${CMAKE_CURRENT_SOURCE_DIR}\"\n#include \"internal/testkit/test_environment.inc\"\n")
  set_source_files_properties(${environment} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  add_executable(${name} ${ARG_SOURCES} ${environment})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KELPLAY_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${KELPLAY_UNITY} UNITY_BUILD_BATCH_SIZE 8)
  if(KELPLAY_HAVE_LLD)
    target_link_options(${name} PRIVATE -fuse-ld=lld)
  endif()
  if(WIN32 AND DEFINED KELPLAY_WINDOWS_LEFT_OUT_${name})
    # Cases that cannot hold on Windows, or wait to be adapted: cmake/windows.cmake says why.
    string(REPLACE ";" ":" left_out "${KELPLAY_WINDOWS_LEFT_OUT_${name}}")
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=-${left_out})
  elseif(ARG_FILTER)
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=${ARG_FILTER})
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp;${ARG_ENVIRONMENT}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    if("tsan" IN_LIST ARG_LABELS)
      set_property(GLOBAL APPEND PROPERTY KELPLAY_TSAN_TARGETS ${name})
    endif()
  endif()
endfunction()

# kelplay_window_test(NAME SOURCES ... DEPS ... WINE CASES... HELD CASES...): a test of the real program in
# a window of its own, driven through the window-run helper. The helper is a Linux program (X11, fork,
# signals), so it is not built for Windows; it drives the Windows build under wine instead, as NAME_wine, in
# the CASES given (gtest patterns; the CMake line says why a case is left out). scripts/windows-check runs
# those. The HELD cases want a picture to change while a key is held as long as a person holds one, so they
# run apart, as NAME_held (and NAME_held_wine), with no other test beside them to take the machine's cores.
function(kelplay_window_test name)
  if(WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;WINE;HELD" ${ARGN})
  set(others "")
  if(ARG_HELD)
    string(REPLACE ";" ":" held "${ARG_HELD}")
    set(others "-${held}")
  endif()
  kelplay_test(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} FILTER "${others}")
  target_compile_definitions(${name} PRIVATE KELPLAY_BINARY="$<TARGET_FILE:kelplay>")
  add_dependencies(${name} kelplay)
  set_property(TEST ${name} APPEND PROPERTY LABELS process)
  if(ARG_HELD)
    get_test_property(${name} ENVIRONMENT environment)
    add_test(NAME ${name}_held COMMAND ${name} --gtest_filter=${held})
    set_tests_properties(${name}_held PROPERTIES
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      ENVIRONMENT "${environment}"
      LABELS process
      RUN_SERIAL ON)
  endif()
  if(ARG_WINE)
    set(wine_environment
      "SDL_AUDIODRIVER=dummy;KELPLAY_UNDER_WINE=1;WINEDEBUG=-all;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
    string(REPLACE ";" ":" cases "${ARG_WINE}")
    add_test(NAME ${name}_wine COMMAND ${name} --gtest_filter=${cases}${others})
    set_tests_properties(${name}_wine PROPERTIES
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      ENVIRONMENT "${wine_environment}"
      LABELS "process;wine")
    if(ARG_HELD)
      add_test(NAME ${name}_held_wine COMMAND ${name} --gtest_filter=${held})
      set_tests_properties(${name}_held_wine PROPERTIES
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        ENVIRONMENT "${wine_environment}"
        LABELS "process;wine"
        RUN_SERIAL ON)
    endif()
    set_property(GLOBAL APPEND PROPERTY KELPLAY_WINE_TARGETS ${name})
  endif()
endfunction()

# kelplay_fuzz(NAME SOURCES ... DEPS ...): a libFuzzer target, built only in the fuzz preset.
function(kelplay_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT KELPLAY_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/internal/testkit/fuzz_options.cpp)
  target_compile_options(${name} PRIVATE ${KELPLAY_WARNINGS} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY KELPLAY_FUZZ_TARGETS ${name})
endfunction()

# kelplay_bench(NAME SOURCES ... DEPS ...): a Google Benchmark program (release preset only).
function(kelplay_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KELPLAY_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
