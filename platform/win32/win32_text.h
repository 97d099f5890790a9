#pragma once

// Windows-1252 texts to and from the system's UTF-16 strings, converted by
// table, never through the machine's code page.

#include <optional>
#include <string>
#include <string_view>

namespace lundrove::platform::win32 {

// Every byte has a character on screen: the five bytes Windows-1252 leaves
// undefined show as the control characters of the same value, so that a
// text set on a window reads back unchanged.
[[nodiscard]] std::wstring toWide(std::string_view win1252);

// nullopt when the text holds a character Windows-1252 lacks.
[[nodiscard]] std::optional<std::string> fromWide(std::wstring_view text);

// A path of the system (UTF-8) for the wide calls; nullopt when it is no
// UTF-8 or holds a NUL, which no file name can carry.
[[nodiscard]] std::optional<std::wstring> pathToWide(std::string_view path);

// A UTF-16 path as a path of the system (UTF-8); nullopt for half of a
// surrogate pair, which no UTF-8 text holds.
[[nodiscard]] std::optional<std::string> pathFromWide(std::wstring_view path);

}  // namespace lundrove::platform::win32
