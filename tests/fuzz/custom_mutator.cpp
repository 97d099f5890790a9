// libFuzzer's hook for the archive-aware mutator, shared by both targets.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/archive_mutator.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  return lundrove::fuzz::mutateArchive(data, size, maxSize, seed, &LLVMFuzzerMutate);
}
