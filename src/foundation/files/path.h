// Paths: the system's (std::filesystem, UTF-8 at the edges) and the "/"-separated names that
// come from content, servers, scripts and archives. A name from outside reaches the disk only
// through SafeJoin or a confined open (confined.h): a plain join drops the root for an absolute
// or drive name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/error/error.h"

namespace tarvik::files {

using Path = std::filesystem::path;

inline constexpr ErrorKind kBadName{"files: bad name"};

Path FromUtf8(std::string_view text);
std::string ToUtf8(const Path& path);
// The path's text with "/" as separator, for messages and listings.
std::string SlashText(const Path& path);

// Lexical cleaning of a "/"-separated name: repeated slashes become one, "." elements go, each
// ".." goes together with the element before it, ".." at the start of a rooted name goes, and a
// trailing slash goes. The empty name cleans to ".".
std::string CleanSlash(std::string_view name);

// A strict name inside a tree: not empty, no leading or trailing "/", no empty, "." or ".."
// element, no "\", no ":" (a drive or stream on some systems) and no NUL byte. "." alone names the top.
// Fails with kBadName, "<op> <name>: invalid argument".
Result<void> CheckName(std::string_view op, std::string_view name);

// `root` joined with a "/"-separated name from outside, cleaned first (so "a//b/./c" is fine),
// refused with kBadName when it is absolute, climbs out of the root, or holds "\" or ":".
// The check is lexical: a link inside the root may still lead out; to read beneath a root, use
// OpenBeneath.
Result<Path> SafeJoin(const Path& root, std::string_view name);

}  // namespace tarvik::files
