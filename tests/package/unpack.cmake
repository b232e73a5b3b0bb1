# Makes the release zip with CPack in the build tree, as the package target
# does, checks that it holds exactly the exe and the user's README.txt, and
# unpacks it into UNPACKED for the tests of the README and of the exe found
# there.
#
#   cmake -DBUILD_DIR=... -DCPACK=... -DZIP=name.zip -DUNPACKED=... -P unpack.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/arguments.cmake)
s2p_require_definitions(BUILD_DIR CPACK ZIP UNPACKED)

file(REMOVE ${BUILD_DIR}/${ZIP})
execute_process(COMMAND ${CPACK} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake
                WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT EXISTS ${BUILD_DIR}/${ZIP})
  message(FATAL_ERROR "cpack made no ${ZIP} (status ${status}):\n${output}")
endif()

file(REMOVE_RECURSE ${UNPACKED})
file(MAKE_DIRECTORY ${UNPACKED})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${BUILD_DIR}/${ZIP}
                WORKING_DIRECTORY ${UNPACKED} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ZIP} does not unpack (status ${status})")
endif()

string(REGEX REPLACE "\\.zip$" "" top ${ZIP})
file(GLOB_RECURSE files RELATIVE ${UNPACKED} ${UNPACKED}/*)
list(SORT files)
set(expected ${top}/README.txt ${top}/screen2png.exe)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "${ZIP} holds\n  ${files}\ninstead of\n  ${expected}")
endif()
message(STATUS "${ZIP} holds ${files}")
