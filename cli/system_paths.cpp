// Paths typed on the command line, read as the system reads them.
#include "cli/system_paths.h"

#include "system/win1252.h"

namespace lundrove::cli {

bool isSeparator(char c, PathRules rules) {
  return c == '/' || (rules.backslashSeparates && c == '\\');
}

bool isAbsoluteOrDrive(std::string_view path, PathRules rules) {
  if (!path.empty() && isSeparator(path.front(), rules)) {
    return true;
  }
  // Plain ASCII ranges keep the test independent of the locale, and of bytes above 127 that may be
  // negative as char.
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return rules.drives && path.size() >= 2 && letter(path[0]) && path[1] == ':';
}

std::filesystem::path fsPathOf(std::string_view utf8) {
  // The char8_t element type is what makes the path constructor read the bytes as UTF-8.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::optional<std::string> utf8NameOf(const std::filesystem::path& name) {
#ifdef _WIN32
  const std::wstring& wide = name.native();
  return system::utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
#else
  // Native names are already bytes here and go back unchecked, so this branch never gives nullopt.
  return name.native();
#endif
}

std::string systemReason(const std::error_code& ec) {
  // A system code with an errno equivalent maps to the generic category: Windows error 2 becomes
  // ENOENT. One without keeps its own category, and its own message is used.
  const std::error_condition condition = ec.default_error_condition();
  return condition.category() == std::generic_category() ? condition.message() : ec.message();
}

}  // namespace lundrove::cli
