// The file title of a name.
#include "system/file_title.h"

#include "system/win1252.h"

namespace lundrove::system {

std::string fileTitle(std::string_view name) {
  const std::size_t lastSeparator = name.find_last_of("/\\");
  // Both separators count on every system, but a drive's colon does not: "a/b\c.txt" gives
  // "c.txt", while "C:c.txt" stays whole.
  if (lastSeparator == std::string_view::npos) {
    return std::string(name);
  }
  return std::string(name.substr(lastSeparator + 1));
}

std::string sameFileKey(std::string_view title) {
  // Dots and spaces go in any mix, so "a.b. ." is cut to "a.b"; "..." leaves nothing.
  while (!title.empty() && (title.back() == '.' || title.back() == ' ')) {
    title.remove_suffix(1);
  }
  return win1252Lower(title);
}

}  // namespace lundrove::system
