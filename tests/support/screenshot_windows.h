#pragma once

#include <filesystem>

#include "tests/support/png_reader.h"

namespace testsupport {

// Checks that the file is a screenshot as the program must write it: a
// well-formed PNG of the whole screen, truecolour without alpha (a screen has
// no transparency), not made read-only. Hands the decoded file to decoded
// when given one.
void ExpectScreenshot(const std::filesystem::path& path, DecodedPng* decoded = nullptr);

}  // namespace testsupport
