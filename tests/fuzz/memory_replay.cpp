// Runs stored fuzz inputs through the harness on the memory file system,
// each on a volume with every call and on one without links (as FAT):
//   memory_replay FILE_OR_FOLDER...
// Prints each broken promise with its input and fails when there is one.
// Used by the tests and by the mutant check, which needs it fast.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/archive_harness.h"
#include "tests/fuzz/memory_scratch.h"
#include "tests/fuzz/stored_inputs.h"
#include "tests/memfs/memory_file_system.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const std::vector<fs::path> inputs = lundrove::fuzz::storedInputs({argv + 1, argv + argc});
  lundrove::fuzz::MemoryScratch scratch;
  lundrove::memfs::MemoryFileSystem& fileSystem = lundrove::memfs::MemoryFileSystem::instance();
  int broken = 0;
  for (const fs::path& input : inputs) {
    const std::vector<std::uint8_t> bytes = lundrove::fuzz::inputBytes(input);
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
