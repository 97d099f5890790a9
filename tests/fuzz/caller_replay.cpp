// Runs stored inputs of the callers' harness on the memory file system:
//   caller_replay FILE_OR_FOLDER...
// Prints each broken promise with its input and fails when there is one.
// Used by the tests and by the mutant check.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "tests/fuzz/caller_harness.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsIn(const std::vector<std::string>& arguments) {
  std::vector<fs::path> inputs;
  for (const std::string& argument : arguments) {
    std::error_code ec;
    if (fs::is_directory(argument, ec)) {
      for (const auto& item : fs::directory_iterator(argument, ec)) {
        if (item.is_regular_file() && item.path().filename().string().front() != '.') {
          inputs.push_back(item.path());
        }
      }
    } else {
      inputs.emplace_back(argument);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<fs::path> inputs = inputsIn({argv + 1, argv + argc});
  int broken = 0;
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const std::string promise = lundrove::fuzz::runCallerInput(bytes);
    if (!promise.empty()) {
      std::printf("broken promise: %s (%s)\n", promise.c_str(), input.filename().c_str());
      ++broken;
    }
  }
  std::printf("%zu inputs, %d broken promises\n", inputs.size(), broken);
  return inputs.empty() || broken > 0 ? 1 : 0;
}
