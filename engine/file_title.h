#pragma once

#include <string>
#include <string_view>

namespace lundrove::engine {

// The file title of a name: the part after its last "/" or "\", extension
// included; empty when the name ends in a separator.
[[nodiscard]] std::string fileTitle(std::string_view name);

}  // namespace lundrove::engine
