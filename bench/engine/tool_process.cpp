/*
 * Starts a program with posix_spawnp, optionally sending its standard output to a file, and blocks
 * until it has ended.
 */
#include "bench/engine/tool_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bench/bench_fixtures.h"

extern char** environ;

namespace lundrove::bench {

void runTool(const std::vector<std::string>& argv, const std::string& stdoutPath) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) {
    // The pointers borrow from argv's strings, which stay alive through the call; the list must
    // end in a null pointer.
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!stdoutPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // posix_spawnp returns its error number instead of setting errno, hence strerror(rc).
    fail("cannot start " + argv[0] + ": " + std::strerror(rc));
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal can interrupt the wait while the child still runs, so EINTR just waits again.
    if (errno != EINTR) {
      fail("cannot wait for " + argv[0]);
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(argv[0] + " failed");
  }
}

}  // namespace lundrove::bench
