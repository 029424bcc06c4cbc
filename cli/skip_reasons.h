// The reasons of the "skipped" lines, the same words on every platform.
#pragma once

inline constexpr char kSkippedLink[] = "symbolic link";
inline constexpr char kSkippedSpecial[] = "not a regular file";
inline constexpr char kSkippedOtherDevice[] = "other file system";
// The --backup folder: the infected copies kept on purpose are never scanned.
inline constexpr char kSkippedBackupFolder[] = "backup folder";
// A file or folder that --exclude names, with everything below it.
inline constexpr char kSkippedExcluded[] = "excluded";
// The scanner's own standard output or error, written while the scan runs.
inline constexpr char kSkippedOwnOutput[] = "output file";
// Windows: a file that another process holds so that it cannot be read beside it.
inline constexpr char kSkippedInUse[] = "in use";
// Windows: a folder that stands for another one (a junction, a symbolic link, a volume mounted
// in a folder) or that the walk has entered already by another way.
inline constexpr char kSkippedFolderLink[] = "link";
