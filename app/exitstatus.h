#pragma once

// The command line's exit statuses, for scripts.
namespace ExitStatus {
inline constexpr int kDone = 0;
inline constexpr int kUsage = 1;
inline constexpr int kPicture = 2;
// decode and display: the stream cannot be read, a picture or a frame cannot be written, the
// pseudo-terminal or its link cannot be made. The status a picture that cannot be loaded gives.
inline constexpr int kFile = kPicture;
inline constexpr int kPort = 3;
inline constexpr int kDeviceGone = 4;
inline constexpr int kFindings = 5;
inline constexpr int kInterrupted = 130; // 128 + SIGINT, as shells report it
} // namespace ExitStatus
