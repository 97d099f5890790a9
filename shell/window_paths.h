#pragma once

// The window's paths. The window takes paths as Windows-1252 texts of at
// most 259 characters (its path box, its dialogs' buffers); the engine takes
// the system's own paths. These turn one into the other.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lundrove::shell {

// The longest path the window takes, as its 260-character buffers hold it.
inline constexpr std::size_t kMaxPathLength = 259;

// The system's path of a path the window took (Windows-1252); nullopt when
// it holds a byte Windows-1252 leaves undefined or a NUL, which no file name
// carries.
[[nodiscard]] std::optional<std::string> systemPathOf(std::string_view windowPath);

// A path of the system (a failure's, the archive's) as the window shows it:
// Windows-1252, "?" for each character that Windows-1252 lacks.
[[nodiscard]] std::string windowPathOf(std::string_view systemPath);

}  // namespace lundrove::shell
