// libFuzzer entry point on the memory file system: the same harness as the
// disk target, without a disk. Inputs of odd size run on a volume that
// refuses files without a name and links, as FAT does, so that the engine's
// other way of naming its outputs is fuzzed as well; the choice follows from
// the input, so every finding replays.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/archive_harness.h"
#include "tests/fuzz/memory_scratch.h"
#include "tests/memfs/memory_file_system.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Each copy takes a 1 MiB buffer: keep freed memory instead of handing it
  // back to the system and faulting it in again for the next input.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static lundrove::fuzz::MemoryScratch scratch;
  lundrove::memfs::MemoryFileSystem& fileSystem = lundrove::memfs::MemoryFileSystem::instance();
  const bool fatLike = size % 2 == 1;
  fileSystem.refuseUnnamed = fatLike;
  fileSystem.refuseLinks = fatLike;
  const std::string broken = lundrove::fuzz::runArchiveInput({data, size}, scratch);
  if (!broken.empty()) {
    std::fprintf(stderr, "broken promise%s: %s\n", fatLike ? " (no links)" : "", broken.c_str());
    std::abort();
  }
  return 0;
}
