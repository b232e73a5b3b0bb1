# Checks the README.txt of the release zip, after package_zip has unpacked
# it, as a user's Notepad shows it: Windows' line ends on every line, plain
# ASCII (an older Notepad takes other bytes for its code page), no line wider
# than 78 columns, and filled in for this release: its first line names the
# version, its checksum steps name the zip, and no @NAME@ is left over.
#
#   cmake -DREADME=.../README.txt -DVERSION=0.1.0 -DZIP=name.zip -P readme.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/arguments.cmake)
s2p_require_definitions(README VERSION ZIP)

# Byte by byte, from the hex digits: file(READ) as text drops the CRs.
file(READ ${README} hex HEX)
string(REGEX MATCHALL ".." bytes "${hex}")
set(line 1)
set(width 0)
set(previous "")
foreach(byte IN LISTS bytes)
  if(previous STREQUAL "0d" AND NOT byte STREQUAL "0a")
    message(FATAL_ERROR "${README}:${line} has a CR that no LF follows")
  endif()
  if(byte STREQUAL "0a")
    if(NOT previous STREQUAL "0d")
      message(FATAL_ERROR "${README}:${line} ends in a LF alone, not CR LF")
    endif()
    math(EXPR line "${line} + 1")
    set(width 0)
  elseif(NOT byte STREQUAL "0d")
    # Lower-case hex digits of two compare as the bytes do.
    if(byte STRGREATER "7e" OR (byte STRLESS "20" AND NOT byte STREQUAL "09"))
      message(FATAL_ERROR "${README}:${line} holds the byte 0x${byte}, not printable ASCII")
    endif()
    math(EXPR width "${width} + 1")
    if(width GREATER 78)
      message(FATAL_ERROR "${README}:${line} is wider than 78 columns")
    endif()
  endif()
  set(previous ${byte})
endforeach()
if(NOT previous STREQUAL "0a")
  message(FATAL_ERROR "${README} does not end with a line end")
endif()
math(EXPR count "${line} - 1")

file(READ ${README} text)
string(REGEX MATCH "^[^\n]*" title "${text}")
if(NOT title STREQUAL "screen2png ${VERSION}")
  message(FATAL_ERROR "${README} starts with \"${title}\", not the name and version ${VERSION}")
endif()
string(FIND "${text}" "${ZIP}.sha256" checksumFile)
string(FIND "${text}" "-hashfile ${ZIP} SHA256" certutil)
if(checksumFile LESS 0 OR certutil LESS 0)
  message(FATAL_ERROR "${README} does not name ${ZIP} where it tells how to check it")
endif()
if(text MATCHES "@[A-Za-z_]+@")
  message(FATAL_ERROR "${README} holds \"${CMAKE_MATCH_0}\", which was not filled in")
endif()
message(STATUS "${README}: ${count} lines, CR LF, ASCII, at most 78 columns, for ${ZIP}")
