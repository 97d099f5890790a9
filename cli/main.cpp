// lundrove-pak: lists, extracts, creates and changes PAK archives.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/run.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  lundrove::cli::Console console{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
  const int status = lundrove::cli::run(args, console);
  std::cout.flush();
  return std::cout.fail() && status == lundrove::cli::kExitOk ? lundrove::cli::kExitTrouble
                                                              : status;
}
