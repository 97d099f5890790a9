#pragma once

#include <cstdint>
#include <vector>

#include "engine/directory_listing.h"

namespace lundrove::engine {

// A run of bytes of a file.
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
};

// How many of a file's `fileSize` bytes none of `used` covers; the ranges
// may overlap and reach past the end of the file.
[[nodiscard]] std::uint64_t bytesNotCovered(std::uint64_t fileSize, std::vector<ByteRange> used);

// The archive's gaps: the bytes of the file that neither the header, nor the
// directory, nor any record's data hold. The format allows them (an archive
// edited in place has them); only a rewrite removes them. Records whose
// fields are negative point at nothing.
[[nodiscard]] std::uint64_t gapBytes(const DirectoryListing& listing);

}  // namespace lundrove::engine
