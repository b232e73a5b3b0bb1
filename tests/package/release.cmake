# Checks the release as a user gets it, after package_zip has made and
# unpacked the zip: the exe in it is the build tree's, without debug
# sections or symbols and at most 512 KiB; the build tree's exe names its
# debug file beside it, which holds the debug information; the checksum file
# beside the zip is the zip's SHA-256, in the form sha256sum writes and reads.
#
#   cmake -DUNPACKED_EXE=... -DBUILD_EXE=... -DZIP=path.zip -DOBJDUMP=... -P release.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/arguments.cmake)
s2p_require_definitions(UNPACKED_EXE BUILD_EXE ZIP OBJDUMP)

function(objdump file option outputVariable)
  execute_process(COMMAND ${OBJDUMP} ${option} ${file} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} ${option} ${file} failed (status ${status}):\n${output}")
  endif()
  set(${outputVariable} "${output}" PARENT_SCOPE)
endfunction()

file(SHA256 ${UNPACKED_EXE} unpackedHash)
file(SHA256 ${BUILD_EXE} buildHash)
if(NOT unpackedHash STREQUAL buildHash)
  message(FATAL_ERROR "the zip's exe is not ${BUILD_EXE}")
endif()

file(SIZE ${UNPACKED_EXE} size)
math(EXPR limit "512 * 1024")
if(size GREATER limit)
  message(FATAL_ERROR "the zip's exe has ${size} bytes, more than ${limit}")
endif()
objdump(${UNPACKED_EXE} -h sections)
if(NOT sections MATCHES "\\.text")
  message(FATAL_ERROR "no section list for ${UNPACKED_EXE}:\n${sections}")
endif()
if(sections MATCHES "\\.debug_|\\.zdebug_|\\.stab")
  message(FATAL_ERROR "the zip's exe has debug sections:\n${sections}")
endif()
objdump(${UNPACKED_EXE} -t symbols)
if(symbols MATCHES "\\[ *[0-9]+\\]")
  message(FATAL_ERROR "the zip's exe has a symbol table")
endif()
message(STATUS "the zip's exe: ${size} bytes, no debug sections, no symbols")

get_filename_component(debugName ${BUILD_EXE} NAME)
string(APPEND debugName .debug)
get_filename_component(folder ${BUILD_EXE} DIRECTORY)
objdump(${BUILD_EXE} -h buildSections)
string(REPLACE "." "\\." debugPattern ${debugName})
file(STRINGS ${BUILD_EXE} linked REGEX "^${debugPattern}$")
if(NOT buildSections MATCHES "\\.gnu_debuglink" OR NOT linked)
  message(FATAL_ERROR "${BUILD_EXE} does not link ${debugName}")
endif()
objdump(${folder}/${debugName} -h debugSections)
if(NOT debugSections MATCHES "\\.debug_info" OR NOT debugSections MATCHES "\\.debug_line")
  message(FATAL_ERROR "${folder}/${debugName} holds no debug information:\n${debugSections}")
endif()
message(STATUS "${BUILD_EXE} links ${debugName}, which holds its debug information")

get_filename_component(zipName ${ZIP} NAME)
if(NOT EXISTS ${ZIP}.sha256)
  message(FATAL_ERROR "no ${ZIP}.sha256")
endif()
file(READ ${ZIP}.sha256 checksum)
file(SHA256 ${ZIP} zipHash)
if(NOT checksum STREQUAL "${zipHash}  ${zipName}\n")
  message(FATAL_ERROR "${ZIP}.sha256 reads \"${checksum}\", not the SHA-256 ${zipHash}")
endif()
message(STATUS "${zipName}.sha256: ${zipHash}")
