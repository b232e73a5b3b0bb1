# What the two Windows cross builds share, GCC's (mingw-w64.cmake) and
# clang's (mingw-w64-clang.cmake): the target, mingw-w64's resource compiler,
# its headers and libraries as the only ones found, and Wine to run what is
# built. Included by each of them first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_RC_COMPILER ${MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# ctest runs the cross-compiled tests under Wine; scripts/test.sh prepares the
# prefix, the server and the virtual display.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
