#pragma once

// Start-up side by side: programs started as whole processes, in turn, until
// each prints "first_frame" (the line the program prints with
// LUNDROVE_REPORT_STARTUP set, and the yardstick windows print). Each round
// runs every program once, in a rotated order, so that a drift of the
// machine's speed touches them alike; a comparison is the median of the
// per-round ratios, with their spread.

#include <string>
#include <utility>
#include <vector>

namespace lundrove::bench {

// A program to start: its command (looked up in PATH when it has no "/")
// and what it finds in its environment besides the caller's.
struct Starter {
  std::string name;
  std::vector<std::string> command;
  std::vector<std::pair<std::string, std::string>> environment;
};

// One start: milliseconds from the start to the first frame's line, and the
// processor time (user + system, milliseconds) of the whole process with
// the children it waited for, to its end.
struct StartFigures {
  double wallMs = 0;
  double processorMs = 0;
};

// Runs each program once untimed, then `rounds` rounds; the figures by
// program then round. Fails when a program does not report its first frame
// or ends with another status than 0.
[[nodiscard]] std::vector<std::vector<StartFigures>> startupRounds(
    const std::vector<Starter>& starters, int rounds);

// Prints the first program against each other one, for one setting:
//   startup_<setting>_<name>_ms          median low high  (time to first frame)
//   startup_<setting>_<name>_cpu_ms      median low high  (processor time)
//   startup_<setting>_vs_<other>         median low high  (other's time / the first's)
//   startup_<setting>_cpu_vs_<other>     median low high
// A ratio above 1 means the first program is the faster.
void printStartupComparison(const std::string& setting, const std::vector<Starter>& starters,
                            const std::vector<std::vector<StartFigures>>& figures);

}  // namespace lundrove::bench
