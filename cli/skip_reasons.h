// The reasons of the "skipped" lines, the same words on every platform.
#pragma once

inline constexpr char kSkippedLink[] = "symbolic link";
inline constexpr char kSkippedSpecial[] = "not a regular file";
inline constexpr char kSkippedOtherDevice[] = "other file system";
inline constexpr char kSkippedExcluded[] = "backup folder";
