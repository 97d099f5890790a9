#pragma once

#include <string>
#include <vector>

#include "cli/console.h"

namespace lundrove::cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitTrouble = 1;  // a damaged archive, entries not written, a failure
inline constexpr int kExitUsage = 2;

// Runs the program on its arguments (without the program name) and returns
// its exit status.
[[nodiscard]] int run(const std::vector<std::string>& args, Console& console);

}  // namespace lundrove::cli
