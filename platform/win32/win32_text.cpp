// Windows-1252 <-> UTF-16 for the Win32 backend.
#include "platform/win32/win32_text.h"

#include <cstdint>

#include "system/win1252.h"

namespace lundrove::platform::win32 {
namespace {

// Converts texts between Windows-1252 and UTF-16 one character at a time, and whole paths between
// UTF-8 and UTF-16. toWide has a result for any byte, while the other conversions return nothing
// at all rather than a partly converted text. undefinedByte picks out the values from 0x80 to 0x9F
// that have no Windows-1252 character and so stand for themselves.
bool undefinedByte(char32_t unit) {
  return unit >= 0x80 && unit < 0xA0 &&
         !system::win1252ToCodePoint(static_cast<unsigned char>(unit));
}

}  // namespace

std::wstring toWide(std::string_view win1252) {
  std::wstring out;
  out.reserve(win1252.size());
  for (const char c : win1252) {
    const auto byte = static_cast<unsigned char>(c);
    // Every Windows-1252 character lies in the Basic Multilingual Plane:
    // one UTF-16 unit each.
    out.push_back(static_cast<wchar_t>(system::win1252ToCodePoint(byte).value_or(byte)));
  }
  return out;
}

std::optional<std::string> fromWide(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (const wchar_t unit : text) {
    const auto value = static_cast<char32_t>(static_cast<std::uint16_t>(unit));
    // The table is asked first. U+20AC becomes byte 0x80, and U+0081 is kept as 0x81 by the next
    // branch.
    if (const auto byte = system::codePointToWin1252(value)) {
      out.push_back(static_cast<char>(*byte));
    } else if (undefinedByte(value)) {
      out.push_back(static_cast<char>(value));  // an undefined byte shown as itself
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::optional<std::wstring> pathToWide(std::string_view path) {
  const std::optional<std::u16string> units = system::utf8ToUtf16(path);
  // The system's calls take the path up to its first NUL, so one inside would silently shorten it.
  if (!units || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  return std::wstring(units->begin(), units->end());
}

std::optional<std::string> pathFromWide(std::wstring_view path) {
  return system::utf16ToUtf8(std::u16string(path.begin(), path.end()));
}

}  // namespace lundrove::platform::win32
