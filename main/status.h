#pragma once

namespace app {

// The program's exit statuses, the only two it ends with: success, and any
// failure, option error, help request or console interrupt.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 2;

}  // namespace app
