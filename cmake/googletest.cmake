# GoogleTest: an installed package where there is one (MSYS2, vcpkg, Debian's
# libgtest-dev for the native build), otherwise built here from a source tree.
# Cross builds find no package for their target, so they build Debian's
# sources with the cross compiler.
set(SCREEN2PNG_GTEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources, used when no installed GoogleTest is found")

find_package(GTest QUIET)
if(NOT GTest_FOUND)
  if(NOT EXISTS ${SCREEN2PNG_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest package, and no sources in "
                        "SCREEN2PNG_GTEST_SOURCE_DIR=${SCREEN2PNG_GTEST_SOURCE_DIR}")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${SCREEN2PNG_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
include(GoogleTest)
