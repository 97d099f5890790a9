#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lundrove::system {

// Windows-1252 is the character set of the program's own texts: entry
// names and window texts (paths are the system's own, see system_path.h).
// The five bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character and make
// a text unrepresentable.

// Windows-1252 bytes to UTF-8; nullopt when a byte has no character.
[[nodiscard]] std::optional<std::string> win1252ToUtf8(std::string_view text);

// UTF-8 to Windows-1252 bytes; nullopt when the input is not valid UTF-8 or
// holds a character that Windows-1252 lacks.
[[nodiscard]] std::optional<std::string> utf8ToWin1252(std::string_view text);

// The first character of the UTF-8 `text` that Windows-1252 lacks, as UTF-8
// ("Ω" in "Ω.txt"); nullopt when there is none or `text` is no valid UTF-8.
[[nodiscard]] std::optional<std::string> firstCharacterNotInWin1252(std::string_view text);

// The Unicode code point of one Windows-1252 byte; nullopt for the five
// undefined bytes.
[[nodiscard]] std::optional<char32_t> win1252ToCodePoint(unsigned char byte);

// The Windows-1252 byte of a code point; nullopt when there is none.
[[nodiscard]] std::optional<unsigned char> codePointToWin1252(char32_t codePoint);

// Windows-1252 letters in lower case, the way Windows compares file names:
// ASCII, the accented capitals 0xC0-0xDE but 0xD7 (the multiplication
// sign), and Š, Œ, Ž, Ÿ.
[[nodiscard]] std::string win1252Lower(std::string_view text);

// UTF-8 to UTF-16 and back, for the system calls that take wide-character
// texts; nullopt for invalid input (a malformed sequence, a lone surrogate).
[[nodiscard]] std::optional<std::u16string> utf8ToUtf16(std::string_view text);
[[nodiscard]] std::optional<std::string> utf16ToUtf8(std::u16string_view text);

}  // namespace lundrove::system
