// libFuzzer entry point: every input is an archive run through the engine.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/fuzz/archive_harness.h"

namespace {

std::string workFolder;

void removeWorkFolder() {
  std::error_code ec;
  std::filesystem::remove_all(workFolder, ec);
}

// One folder for the whole process, under TMPDIR (the fuzz script points it
// at a memory file system), removed at exit.
const std::string& folderForThisProcess() {
  if (workFolder.empty()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lundrove-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    workFolder = pattern;
    std::atexit(removeWorkFolder);
  }
  return workFolder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken =
      lundrove::engine::runArchiveInput({data, size}, folderForThisProcess());
  if (!broken.empty()) {
    std::fprintf(stderr, "broken promise: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
