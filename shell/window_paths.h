#pragma once

// The window's paths. They are the system's own, as its dialogs, path box
// and the desktop give them, of at most 259 characters (its 260-character
// buffers); the boxes show them in Windows-1252.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/failure.h"
#include "platform/platform.h"

namespace lundrove::shell {

// The longest path the window takes, as its 260-character buffers hold it.
inline constexpr std::size_t kMaxPathLength = platform::kMaxTextLength;

// Why the window does not hand `path` to the engine: longer than
// kMaxPathLength characters (kPathTooLong), or a path no file can have
// (kNameNotRepresentable). nullopt when it does. The failure names `row`.
[[nodiscard]] std::optional<engine::Failure> windowPathFailure(std::string_view path, int row);

// A path of the system (a failure's, the archive's) as the window shows it:
// Windows-1252, "?" for each character that Windows-1252 lacks.
[[nodiscard]] std::string windowPathOf(std::string_view systemPath);

}  // namespace lundrove::shell
