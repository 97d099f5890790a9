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

// A file system path (as Qt gives it) as a program path; nullopt when a
// character, an undefined byte included, has no Windows-1252 form.
[[nodiscard]] std::optional<std::string> pathFromQString(const QString& path);

// An absolute file system path handed over by the desktop, as the program
// takes it: refused, never altered, when it has no Windows-1252 form or is
// longer than 259 characters.
[[nodiscard]] HandedPath handedPath(const QString& absolutePath);

// A program path for Qt's file functions; nullopt when it has no file name
// form.
[[nodiscard]] std::optional<QString> pathToQString(std::string_view win1252Path);

// The text a static control shows for its stored text: "&" marks the next
// letter as a mnemonic and is not drawn; "&&" draws one "&".
[[nodiscard]] QString withoutMnemonics(const QString& text);

}  // namespace lundrove::platform::qt
