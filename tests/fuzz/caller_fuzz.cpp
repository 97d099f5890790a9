// libFuzzer entry point of the callers' harness: every input is an archive,
// a world around it and a caller of the engine, on the memory file system.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/caller_harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Each copy takes a 1 MiB buffer: keep freed memory for the next input.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = lundrove::fuzz::runCallerInput({data, size});
  if (!broken.empty()) {
    std::fprintf(stderr, "broken promise: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
