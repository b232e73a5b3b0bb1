# Cross build for Windows x86-64 with Debian's clang 16, on mingw-w64's
# headers and libraries and the libstdc++ of its posix-threads GCC.
#
# Clang finds no GCC installation for this target on Debian, so the C++
# library's include folders and the GCC runtime folder are spelled out: they
# are where the posix g++ itself looks (x86_64-w64-mingw32-g++-posix -v).
# lld links: GNU ld takes clang's objects but warns about the mixed comdat
# sections of libstdc++'s type information.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-target.cmake)
set(CMAKE_SYSROOT /usr/${MINGW_PREFIX})

set(CMAKE_C_COMPILER clang-16)
set(CMAKE_CXX_COMPILER clang++-16)
set(CMAKE_C_COMPILER_TARGET ${MINGW_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${MINGW_PREFIX})

# The runtime folder of the posix GCC, which holds libgcc and libstdc++.
execute_process(COMMAND ${MINGW_PREFIX}-gcc-posix -print-libgcc-file-name
                OUTPUT_VARIABLE S2P_MINGW_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT S2P_MINGW_LIBGCC)
  message(FATAL_ERROR "${MINGW_PREFIX}-gcc-posix is missing (Debian: gcc-mingw-w64-x86-64-posix)")
endif()
get_filename_component(S2P_MINGW_GCC_DIR ${S2P_MINGW_LIBGCC} DIRECTORY)
set(S2P_LIBSTDCXX_INCLUDE ${S2P_MINGW_GCC_DIR}/include/c++)

set(CMAKE_CXX_FLAGS_INIT "-stdlib++-isystem ${S2P_LIBSTDCXX_INCLUDE} \
-stdlib++-isystem ${S2P_LIBSTDCXX_INCLUDE}/${MINGW_PREFIX} \
-stdlib++-isystem ${S2P_LIBSTDCXX_INCLUDE}/backward")
# -pthread: the posix libstdc++ needs winpthreads, which clang links only when
# asked (statically, like the rest).
set(S2P_MINGW_LINK_FLAGS "-fuse-ld=lld --ld-path=/usr/bin/ld.lld-16 -L${S2P_MINGW_GCC_DIR} -pthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${S2P_MINGW_LINK_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${S2P_MINGW_LINK_FLAGS}")
