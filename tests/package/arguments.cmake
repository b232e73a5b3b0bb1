# Included by the package checks, which cmake runs as scripts (-P) and which
# take their inputs as -D definitions.
#
#   s2p_require_definitions(NAME...)   fails the check when one is not given

function(s2p_require_definitions)
  foreach(variable IN LISTS ARGN)
    if(NOT DEFINED ${variable})
      message(FATAL_ERROR "${variable} is not set")
    endif()
  endforeach()
endfunction()
