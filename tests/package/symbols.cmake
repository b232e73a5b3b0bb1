# Checks that the program links no C++ streams: no symbol of std::ios_base,
# std::locale or a stream class, which bring the C++ library's locale
# machinery with them, and with it most of what the exe once weighed. The
# stripped exe has no symbols left; the debug file beside it keeps them.
#
#   cmake -DSYMBOLS=screen2png.exe.debug -DNM=nm -P symbols.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${NM} -C ${SYMBOLS} RESULT_VARIABLE status OUTPUT_VARIABLE symbols
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} -C ${SYMBOLS} failed (status ${status}): ${errors}")
endif()
# A table without the entry point would make the check below prove nothing.
if(NOT symbols MATCHES "\n[0-9a-f]+ T main\n")
  message(FATAL_ERROR "no symbol main in ${SYMBOLS}: not the program's symbol table")
endif()

set(stream "std::(__cxx11::)?(ios_base|locale|basic_(ios|streambuf|stringbuf|filebuf|[io]?stream|[io]?stringstream|[io]?fstream)|w?(istream|ostream|iostream|streambuf|cin|cout|cerr|clog)[^a-z_])")
string(REGEX MATCHALL "[^\n]*${stream}[^\n]*" found "${symbols}")
list(LENGTH found count)
if(count GREATER 0)
  list(SUBLIST found 0 20 shown)
  list(JOIN shown "\n  " shown)
  message(FATAL_ERROR "${SYMBOLS} has ${count} stream or locale symbols, such as\n  ${shown}")
endif()
string(REGEX MATCHALL "\n" lines "${symbols}")
list(LENGTH lines total)
message(STATUS "none of the ${total} symbols of ${SYMBOLS} is a stream's or a locale's")
