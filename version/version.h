#pragma once

namespace version {

inline constexpr const char* Version = "0.1.0";

}  // namespace version
