// Paths as the scanner compares them on Linux: absolute and lexically plain.
#pragma once

#include <string>
#include <vector>

// `path` made absolute (a relative one from the working folder) and plain: "." and empty
// names dropped, ".." taking away the name before it (lexically: no link is followed, as the
// walk follows none), no doubled or trailing "/". Empty when the working folder cannot be
// told.
std::string PlainAbsolutePath(const std::string& path);

// The names between the "/" of `path`, in order; empty ones left out.
std::vector<std::string> NamesOf(const std::string& path);
