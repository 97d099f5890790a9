// Runs stored fuzz inputs through the harness on the memory file system,
// each on a volume with every call and on one without links (as FAT):
//   memory_replay FILE_OR_FOLDER...
// Prints each broken promise with its input and fails when there is one.
// Used by the tests and by the mutant check, which needs it fast.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "tests/fuzz/archive_harness.h"
#include "tests/fuzz/memory_scratch.h"
#include "tests/memfs/memory_file_system.h"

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
  lundrove::fuzz::MemoryScratch scratch;
  lundrove::memfs::MemoryFileSystem& fileSystem = lundrove::memfs::MemoryFileSystem::instance();
  int broken = 0;
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    for (const bool withoutLinks : {false, true}) {
      fileSystem.refuseUnnamed = withoutLinks;
      fileSystem.refuseLinks = withoutLinks;
      const std::string promise = lundrove::fuzz::runArchiveInput(bytes, scratch);
      if (!promise.empty()) {
        std::printf("broken promise%s: %s (%s)\n", withoutLinks ? " without links" : "",
                    promise.c_str(), input.filename().c_str());
        ++broken;
      }
    }
  }
  std::printf("%zu inputs, %d broken promises\n", inputs.size(), broken);
  return inputs.empty() || broken > 0 ? 1 : 0;
}
