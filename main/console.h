#pragma once

#include <string_view>

namespace app {

// Where the front end's text goes. Every call writes at once: nothing is
// buffered, and no newline translation happens.
class Console {
 public:
  virtual ~Console() = default;
  virtual void Out(std::string_view utf8) = 0;
  virtual void Err(std::string_view utf8) = 0;
};

// The process's standard output and error: a console gets the text as UTF-16
// through WriteConsoleW, anything else (a pipe, a file) the UTF-8 bytes
// through WriteFile. Write failures are ignored: there is nowhere to report them.
class StandardConsole final : public Console {
 public:
  void Out(std::string_view utf8) override;
  void Err(std::string_view utf8) override;
};

}  // namespace app
