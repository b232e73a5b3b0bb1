#pragma once

#include <cstdint>
#include <string>

// Text helpers of the Windows tests.
namespace testsupport {

// The text as the system's wide-character calls take it.
const wchar_t* Wide(const std::u16string& text);

std::string Utf8(const std::u16string& text);

// The system's own text for an error code, looked up the way the program
// must: English (United States) first, then the default language, without
// the trailing line break. Wine words these differently from Windows. Kept
// apart from the program's own lookup, so that it can check that one.
std::string SystemText(std::uint32_t code);

}  // namespace testsupport
