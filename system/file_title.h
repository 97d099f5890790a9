#pragma once

#include <string>
#include <string_view>

namespace lundrove::system {

// The file title of a name: the part after its last "/" or "\", extension
// included; empty when the name ends in a separator.
[[nodiscard]] std::string fileTitle(std::string_view name);

// The key of a title (Windows-1252) that may name the same file as another:
// some file systems tell neither case nor trailing dots and spaces apart, so
// titles with one key can name one file.
[[nodiscard]] std::string sameFileKey(std::string_view title);

}  // namespace lundrove::system
