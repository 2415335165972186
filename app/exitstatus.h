#pragma once

// The command line's exit statuses, for scripts.
namespace ExitStatus {
inline constexpr int kDone = 0;
inline constexpr int kUsage = 1;
inline constexpr int kPicture = 2;
inline constexpr int kPort = 3;
inline constexpr int kDeviceGone = 4;
inline constexpr int kFindings = 5;
inline constexpr int kInterrupted = 130; // 128 + SIGINT, as shells report it
} // namespace ExitStatus
