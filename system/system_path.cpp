// The system's own paths.
#include "system/system_path.h"

#include "system/win1252.h"

namespace lundrove::system {

std::optional<std::string> systemPath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
#ifdef _WIN32
  // Converted only as a test of validity; the result is dropped.
  if (!utf8ToUtf16(path)) {
    return std::nullopt;
  }
#endif
  return std::string(path);
}

std::size_t pathCharacters(std::string_view path) {
  const std::optional<std::u16string> units = utf8ToUtf16(path);
  // A character above U+FFFF counts two, being a surrogate pair. One malformed sequence makes the
  // whole path count by bytes.
  return units ? units->size() : path.size();
}

}  // namespace lundrove::system
