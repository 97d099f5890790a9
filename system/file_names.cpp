// What Windows reads in a file name other than a file of that name.
#include "system/file_names.h"

#include <algorithm>
#include <string>

namespace lundrove::system {
namespace {

#ifdef _WIN32
constexpr bool kWindowsNames = true;
#else
constexpr bool kWindowsNames = false;
#endif

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The device names of Windows, `lower` in lower case; "¹²³" are the
// superscript digits it also takes after COM and LPT.
bool isDeviceBase(const std::string& lower) {
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"}) {
    if (lower == device) {
      return true;
    }
  }
  if (!lower.starts_with("com") && !lower.starts_with("lpt")) {
    return false;
  }
  const std::string_view digit = std::string_view(lower).substr(3);
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" ||
         digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

}  // namespace

bool isWindowsDeviceName(std::string_view part) {
  std::string_view base = part.substr(0, part.find('.'));
  while (!base.empty() && base.back() == ' ') {
    base.remove_suffix(1);
  }
  std::string lower;
  for (const char c : base) {
    lower.push_back(asciiLower(c));
  }
  return isDeviceBase(lower);
}

int fileNameError(std::string_view name) {
  if (!kWindowsNames) {
    return 0;
  }
  const bool forbidden = std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20u ||
           std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
  });
  if (forbidden) {
    return kForbiddenNameError;
  }
  return isWindowsDeviceName(name) ? kDeviceNameError : 0;
}

}  // namespace lundrove::system
