#pragma once

// Windows-1252 texts to and from Qt's UTF-16 strings.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace lundrove::platform::qt {

// Every byte has a character on screen: the five bytes Windows-1252 leaves
// undefined show as the control characters of the same value, so that a
// text set on a window reads back unchanged.
[[nodiscard]] QString toQString(std::string_view win1252);

// nullopt when the string holds a character Windows-1252 lacks.
[[nodiscard]] std::optional<std::string> fromQString(const QString& text);

// The string in Windows-1252, "?" for each character it lacks.
[[nodiscard]] std::string shownInWin1252(const QString& text);

// A file system path (as Qt gives it) as a path of the system (UTF-8);
// nullopt for half of a surrogate pair or the character Qt puts for bytes
// that are no UTF-8, which would name another file.
[[nodiscard]] std::optional<std::string> pathFromQString(const QString& path);

// An absolute file system path handed over by the desktop, as the program
// takes it: refused, never altered, when it has no text of the system or is
// longer than 259 characters.
[[nodiscard]] HandedPath handedPath(const QString& absolutePath);

// A path of the system for Qt's file functions; nullopt when it is no
// UTF-8 or holds a NUL.
[[nodiscard]] std::optional<QString> pathToQString(std::string_view path);

// The text a static control shows for its stored text: "&" marks the next
// letter as a mnemonic and is not drawn; "&&" draws one "&".
[[nodiscard]] QString withoutMnemonics(const QString& text);

}  // namespace lundrove::platform::qt
