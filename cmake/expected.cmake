# libstdc++ 12 enables std::expected, which the error values are built on,
# only when __cpp_concepts reports conditionally trivial special members
# (202002L). Clang 16 implements them but still reports 201907L; where the
# header does not compile as it is, the macro is set to what the compiler
# really does. GCC, and later compilers or libraries, need nothing.
#
# The probes run quietly: CMake's own line would say "Failed" where the
# header merely needs the macro, which is a choice, not a fault. The line
# printed instead names the choice.
include(CheckCXXSourceCompiles)

set(s2p_expected_probe "#include <expected>
int main() { std::expected<int, int> value = 1; return *value - 1; }")
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles("${s2p_expected_probe}" S2P_EXPECTED_AS_IS)
if(NOT S2P_EXPECTED_AS_IS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(S2P_CONCEPTS_FIX -D__cpp_concepts=202002L -Wno-builtin-macro-redefined -Wno-macro-redefined)
  set(CMAKE_REQUIRED_FLAGS "${S2P_CONCEPTS_FIX}")
  list(JOIN CMAKE_REQUIRED_FLAGS " " CMAKE_REQUIRED_FLAGS)
  check_cxx_source_compiles("${s2p_expected_probe}" S2P_EXPECTED_WITH_CONCEPTS_FIX)
  unset(CMAKE_REQUIRED_FLAGS)
  if(S2P_EXPECTED_WITH_CONCEPTS_FIX)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${S2P_CONCEPTS_FIX}>")
  endif()
endif()
unset(CMAKE_REQUIRED_QUIET)
if(S2P_EXPECTED_AS_IS)
  message(STATUS "std::expected: from <expected> as it is")
elseif(S2P_EXPECTED_WITH_CONCEPTS_FIX)
  message(STATUS "std::expected: from <expected> with __cpp_concepts set to 202002L")
else()
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} cannot compile <expected> (C++23)")
endif()
