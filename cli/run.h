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

// Flushes standard output and returns `status`, or at least `troubleStatus`
// after a message when any write to it (or to standard error) failed: no
// work counts as done whose results did not reach it.
[[nodiscard]] int finishOutput(Console& console, int status, int troubleStatus);

}  // namespace lundrove::cli
