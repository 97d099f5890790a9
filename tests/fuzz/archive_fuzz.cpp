// libFuzzer entry point on the real file system: every input is an archive
// run through the engine in a folder under TMPDIR.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/fuzz/archive_harness.h"
#include "tests/fuzz/disk_scratch.h"

namespace {

std::string workFolder;

void removeWorkFolder() {
  std::error_code ec;
  std::filesystem::remove_all(workFolder, ec);
}

// One scratch space for the whole process, under TMPDIR (the fuzz script
// points it at a memory file system), removed at exit.
lundrove::fuzz::DiskScratch& scratchForThisProcess() {
  static lundrove::fuzz::DiskScratch* scratch = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lundrove-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    workFolder = pattern;
    std::atexit(removeWorkFolder);
    return new lundrove::fuzz::DiskScratch(pattern);
  }();
  return *scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = lundrove::fuzz::runArchiveInput({data, size}, scratchForThisProcess());
  if (!broken.empty()) {
    std::fprintf(stderr, "broken promise: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
