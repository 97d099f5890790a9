// The file title of a name.
#include "engine/file_title.h"

namespace lundrove::engine {

std::string fileTitle(std::string_view name) {
  const std::size_t lastSeparator = name.find_last_of("/\\");
  if (lastSeparator == std::string_view::npos) {
    return std::string(name);
  }
  // For a trailing separator the start equals the size, which substr() accepts, giving an empty
  // title.
  return std::string(name.substr(lastSeparator + 1));
}

}  // namespace lundrove::engine
