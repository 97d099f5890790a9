#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace lundrove::cli {

// How the system reads paths. On Windows "\" separates folders as "/" does,
// "C:" at the start names a drive, and some names are not files (devices
// such as "NUL", names ending in "." or a space); on the other systems "\"
// and ":" are characters of a name.
struct PathRules {
  bool backslashSeparates = false;
  bool drives = false;
  bool windowsNames = false;
};

#ifdef _WIN32
inline constexpr PathRules kSystemPathRules{true, true, true};
#else
inline constexpr PathRules kSystemPathRules{false, false, false};
#endif

[[nodiscard]] bool isSeparator(char c, PathRules rules);

// Whether `path` is absolute under `rules`, or names a drive: "/x", and
// where there are drives also "\x", "\\server\share", "C:\x" and "C:x" (the
// current folder of another drive, no place below the folder either).
[[nodiscard]] bool isAbsoluteOrDrive(std::string_view path, PathRules rules);

// A std::filesystem path from UTF-8 text, and the UTF-8 text of one: never
// through the system's ANSI code page (Windows), which cannot hold every
// name a user types.
[[nodiscard]] std::filesystem::path fsPathOf(std::string_view utf8);
[[nodiscard]] std::string utf8Of(const std::filesystem::path& path);

// The UTF-8 text of a name the system listed; nullopt when it has none: a
// Windows name may hold half of a surrogate pair, which no UTF-8 text can.
[[nodiscard]] std::optional<std::string> utf8NameOf(const std::filesystem::path& name);

// The reason of a failed file-system call, in the words of errno where it
// has one, so that a missing file reads "No such file or directory" on every
// system rather than in the words of the system's own messages.
[[nodiscard]] std::string systemReason(const std::error_code& ec);

}  // namespace lundrove::cli
