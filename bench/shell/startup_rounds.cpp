/*
 * Measures how long programs take to start, by running them as child processes and watching their
 * output through a pipe. Each start merges the environment, spawns the program, reads until the
 * first frame's line, then waits for the exit to collect its processor time. The rounds store each
 * figure under its starter's index, in round order, and the printing relies on that: it pairs
 * equal positions to form ratios. So the starters passed for printing must be in the same order as
 * those that were run.
 */
#include "bench/shell/startup_rounds.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "bench/bench_fixtures.h"
#include "bench/engine/paired_rounds.h"

extern char** environ;

namespace lundrove::bench {
namespace {

// The caller's environment with the starter's variables set over it.
std::vector<std::string> environmentOf(const Starter& starter) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : starter.environment) {
      // The "=" keeps a name from matching a longer one: PATH replaces "PATH=/bin" but leaves
      // "PATHEXT=x" alone. Replaced entries are dropped, as a name listed twice would leave it to
      // the program which value it sees.
      replaced = replaced || text.starts_with(name + "=");
    }
    if (!replaced) {
      entries.push_back(text);
    }
  }
  for (const auto& [name, value] : starter.environment) {
    entries.push_back(name + "=" + value);
  }
  return entries;
}

// The pointers lead into the strings' own buffers, so `strings` must outlive them and stay
// unchanged. The closing null marks the end of the list for the spawn call.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

double milliseconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
}

// Starts the program with its output on a pipe (input and errors on
// /dev/null) and times it until its first frame's line.
StartFigures startOnce(const Starter& starter) {
  std::vector<std::string> arguments = starter.command;
  std::vector<std::string> environment = environmentOf(starter);
  std::vector<char*> argv = pointersTo(arguments);
  std::vector<char*> envp = pointersTo(environment);

  int pipeEnds[2];
  // Close-on-exec keeps both ends out of the started program; the copy that dup2 makes on its
  // standard output stays open.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    fail("no pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  pid_t child = 0;
  const auto start = Clock::now();
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While this process holds a write end, read would never report the end of the output, and a
  // program that exits without its line would hang the loop.
  close(pipeEnds[1]);
  if (spawned != 0) {
    fail("cannot start " + starter.command.front() + ": " + std::strerror(spawned));
  }
  // Output is gathered across reads because the marker may arrive in pieces, such as "first_" and
  // then "frame".
  std::string seen;
  char buffer[256];
  double wallMs = -1;
  for (;;) {
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    seen.append(buffer, static_cast<std::size_t>(got));
    if (seen.find("first_frame") != std::string::npos) {
      wallMs = seconds(Clock::now() - start) * 1000.0;
      break;
    }
  }
  // Closed before the wait, so that a program still writing gets a broken pipe instead of blocking
  // on a full one while wait4 waits for it.
  close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    fail("lost " + starter.name);
  }
  if (wallMs < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(starter.name + " did not report its first frame");
  }
  return {wallMs, milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime)};
}

std::vector<double> column(const std::vector<StartFigures>& runs, double StartFigures::*figure) {
  std::vector<double> result;
  for (const StartFigures& run : runs) {
    result.push_back(run.*figure);
  }
  return result;
}

}  // namespace

std::vector<std::vector<StartFigures>> startupRounds(const std::vector<Starter>& starters,
                                                     int rounds) {
  std::vector<std::vector<StartFigures>> figures(starters.size());
  for (const Starter& starter : starters) {
    (void)startOnce(starter);
  }
  const std::size_t count = starters.size();
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < count; ++k) {
      // With three starters, round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1.
      const std::size_t which = (k + static_cast<std::size_t>(round)) % count;
      figures[which].push_back(startOnce(starters[which]));
    }
  }
  return figures;
}

void printStartupComparison(const std::string& setting, const std::vector<Starter>& starters,
                            const std::vector<std::vector<StartFigures>>& figures) {
  const std::string prefix = "startup_" + setting + "_";
  for (std::size_t k = 0; k < starters.size(); ++k) {
    printSpread(prefix + starters[k].name + "_ms",
                spreadOf(column(figures[k], &StartFigures::wallMs)), 1);
    printSpread(prefix + starters[k].name + "_cpu_ms",
                spreadOf(column(figures[k], &StartFigures::processorMs)), 1);
  }
  // The first starter is the base of every ratio, so `figures` must hold at least one program. If
  // another takes 300 ms in a round where the first takes 200, that round's ratio is 1.5.
  const std::vector<double> firstWall = column(figures[0], &StartFigures::wallMs);
  const std::vector<double> firstProcessor = column(figures[0], &StartFigures::processorMs);
  for (std::size_t k = 1; k < starters.size(); ++k) {
    printSpread(prefix + "vs_" + starters[k].name,
                spreadOf(pairRatios(column(figures[k], &StartFigures::wallMs), firstWall)), 3);
    printSpread(
        prefix + "cpu_vs_" + starters[k].name,
        spreadOf(pairRatios(column(figures[k], &StartFigures::processorMs), firstProcessor)), 3);
  }
  std::fflush(stdout);
}

}  // namespace lundrove::bench
