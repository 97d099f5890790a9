#pragma once

#include <cstddef>
#include <cstdint>

namespace lundrove::fuzz {

// The byte-level mutator to fall back on (libFuzzer's own, in a fuzz build):
// mutates data[0, size) in place within maxSize bytes, returns the new size.
using ByteMutator = std::size_t (*)(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// Mutates an archive as an archive: edits the header's fields, adds, removes
// and edits directory records (positions, lengths, names, terminators),
// grows and cuts the data, moves the directory, or, now and then, hands the
// bytes to `fallback`. Directories of 7999 to 8001 records and positions and
// lengths at the 2 GiB edges are among the edits, so that every limit of the
// format is reached on purpose; most mutations of a large directory cut it
// down again, so that such inputs stay a small share of a run.
// Deterministic for a given seed. Returns the new size (at most maxSize).
std::size_t mutateArchive(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                          ByteMutator fallback);

// The size an input needs for a directory of `records` records and
// `dataBytes` bytes of data.
constexpr std::size_t archiveBytesFor(std::size_t records, std::size_t dataBytes) {
  return 12 + 64 * records + dataBytes;
}

}  // namespace lundrove::fuzz
