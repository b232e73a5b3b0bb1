# Read by cpack before it makes the zip (CPACK_PROJECT_CONFIG_FILE): the
# archive takes no file time later than SOURCE_DATE_EPOCH, which is the time
# of the commit the sources are at, unless the environment sets it already.
# Sources outside git keep their files' own times.

# A zip entry's DOS time is local time: UTC, whatever the builder's zone.
set(ENV{TZ} UTC)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
find_program(S2P_GIT git)
if(S2P_GIT)
  execute_process(COMMAND ${S2P_GIT} -C ${CPACK_S2P_SOURCE_DIR} log -1 --format=%ct
                  RESULT_VARIABLE status OUTPUT_VARIABLE commitTime ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0 AND commitTime MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commitTime})
  endif()
endif()
