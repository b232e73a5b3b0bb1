# The settings every target of ours shares, and the few kinds of target the
# modules declare. Third-party code built here (GoogleTest from sources) gets
# none of them: our warnings are ours to keep at zero, not theirs.
#
#   s2p_add_library(name source...)           a static library of ours
#   s2p_add_executable(name source...)        a program of ours
#   s2p_add_test(name SOURCES ... LIBS ...)   a GoogleTest program, registered with ctest
#   s2p_add_fuzzer(name LIBS ...)             fuzz/<name>_fuzz.cpp as a libFuzzer program

option(SCREEN2PNG_WERROR "Treat warnings in our own targets as errors" OFF)

# GCC and clang only: the vectorised code is marked for its instruction set
# with their attributes and pragmas (base/cpu.h), and the flags are theirs.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  message(FATAL_ERROR "screen2png builds with GCC or clang, not ${CMAKE_CXX_COMPILER_ID}")
endif()
set(S2P_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
set(S2P_WARNINGS_AS_ERRORS -Werror)

# Includes are written from the source root ("png/png.h"); the generated
# headers (version/version.h) come from the build tree's mirror of it.
function(s2p_target_defaults target)
  get_target_property(type ${target} TYPE)
  set(scope PRIVATE)
  if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR} ${S2P_GENERATED_DIR})
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:${S2P_WARNINGS}>")
  if(SCREEN2PNG_WERROR)
    target_compile_options(${target} PRIVATE
                           "$<$<COMPILE_LANGUAGE:C,CXX>:${S2P_WARNINGS_AS_ERRORS}>")
  endif()
endfunction()

function(s2p_add_library name)
  add_library(${name} ${ARGN})
  s2p_target_defaults(${name})
endfunction()

function(s2p_add_executable name)
  add_executable(${name} ${ARGN})
  s2p_target_defaults(${name})
endfunction()

# A test program: on Linux each case is its own ctest test, against the
# stand-in of the platform; under Wine each program is one test, since every
# Wine process start costs a noticeable delay.
function(s2p_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  s2p_add_executable(${name} ${T_SOURCES})
  # Errors print to streams through the test support only.
  target_link_libraries(${name} PRIVATE ${T_LIBS} s2p_error_printer GTest::gtest_main)
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
  else()
    # The stand-in checks the release order at the end of every test.
    target_link_libraries(${name} PRIVATE s2p_winapi_fake_check)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()

# A fuzz target: fuzz/<name>_fuzz.cpp linked with libFuzzer's driver, as the
# program <name>_fuzz at the top of the build tree (scripts/fuzz.sh runs it).
function(s2p_add_fuzzer name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  s2p_add_executable(${name}_fuzz ${PROJECT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp)
  target_link_libraries(${name}_fuzz PRIVATE ${F_LIBS})
  target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
