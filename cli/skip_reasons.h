// The reasons of the "skipped" lines, the same words on every platform.
#pragma once

inline constexpr char kSkippedLink[] = "symbolic link";
inline constexpr char kSkippedSpecial[] = "not a regular file";
inline constexpr char kSkippedOtherDevice[] = "other file system";
inline constexpr char kSkippedExcluded[] = "backup folder";
// Windows: a folder that stands for another one (a junction, a symbolic link, a volume mounted
// in a folder) or that the walk has entered already by another way.
inline constexpr char kSkippedFolderLink[] = "link";
