#pragma once

#include <cstdint>
#include <string>

namespace file {

// The text of a system error code: the system's message in English (United
// States) when it has one, else in its default language, without trailing
// carriage returns and line feeds; "winapi error #N" when it has none.
std::string SystemErrorText(std::uint32_t code);

}  // namespace file
