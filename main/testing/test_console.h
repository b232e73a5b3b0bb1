#pragma once

#include <string>
#include <string_view>

#include "main/console.h"

namespace app::test {

// For the tests: a console that keeps what the program prints on each
// stream.
class RecordingConsole final : public Console {
 public:
  void Out(std::string_view text) override { out += text; }
  void Err(std::string_view text) override { err += text; }
  std::string out;
  std::string err;
};

}  // namespace app::test
