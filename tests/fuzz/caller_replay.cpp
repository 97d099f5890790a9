// Runs stored inputs of the callers' harness on the memory file system:
//   caller_replay FILE_OR_FOLDER...
// Prints each broken promise with its input and fails when there is one.
// Used by the tests and by the mutant check.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/caller_harness.h"
#include "tests/fuzz/stored_inputs.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const std::vector<fs::path> inputs = lundrove::fuzz::storedInputs({argv + 1, argv + argc});
  int broken = 0;
  for (const fs::path& input : inputs) {
    const std::vector<std::uint8_t> bytes = lundrove::fuzz::inputBytes(input);
    const std::string promise = lundrove::fuzz::runCallerInput(bytes);
    if (!promise.empty()) {
      std::printf("broken promise: %s (%s)\n", promise.c_str(), input.filename().c_str());
      ++broken;
    }
  }
  std::printf("%zu inputs, %d broken promises\n", inputs.size(), broken);
  return inputs.empty() || broken > 0 ? 1 : 0;
}
