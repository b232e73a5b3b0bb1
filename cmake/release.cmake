# The exe as users get it, in the Windows builds: stripped, with its debug
# information in <exe>.debug beside it in the build tree for whoever analyses
# a crash, and the same bytes from every clean build of a commit, wherever
# the sources and the build tree lie.
#
#   s2p_release_executable(target)   strips target after each link and keeps
#                                    its debug information beside it
#
# Included after GoogleTest, whose targets get none of this.

# Line tables and symbols for our code in the Release build as well: only the
# .debug file carries them, and -g changes no generated code.
add_compile_options("$<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:C,CXX>>:-g>")

# No folder of the machine in the binary or its debug information: sources
# are named from the source root ("./png/png.cpp"), the build tree as
# "build". The build tree usually lies inside the sources, so its map comes
# last: both compilers take the last map that matches.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")

function(s2p_release_executable target)
  # A PE header time of 0 rather than the time of the link.
  target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
  # GNU objcopy writes the header's time anew, from SOURCE_DATE_EPOCH where
  # it is set: 0, as the linker left it.
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  set(exe $<TARGET_FILE:${target}>)
  # The debug link names the file and holds its CRC, so a debugger finds it
  # beside the exe and knows it belongs to it.
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${objcopy} --only-keep-debug ${exe} ${exe}.debug
                     COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${exe}.debug ${exe}
                     COMMENT "Stripping ${target}, its debug information in ${target}.exe.debug"
                     VERBATIM)
endfunction()
