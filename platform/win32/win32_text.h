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

// A program path as a system path; nullopt when it holds an undefined byte
// or a NUL, which no file name can carry.
[[nodiscard]] std::optional<std::wstring> pathToWide(std::string_view win1252Path);

// A system path as a program path; nullopt when a character has no
// Windows-1252 form (the undefined bytes' stand-ins included).
[[nodiscard]] std::optional<std::string> pathFromWide(std::wstring_view path);

}  // namespace lundrove::platform::win32
