#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/failure.h"
#include "engine/pak_format.h"
#include "system/file.h"

namespace lundrove::engine {

// The header and every directory record of an archive, read without an
// entry table: for work that only looks at an archive (listing, checking).
struct DirectoryListing {
  PakHeader header;
  std::uint32_t announced = 0;       // recordCount(header.dirLength)
  std::vector<PakDirEntry> records;  // the ones the file holds, in order
  std::uint64_t fileSize = 0;
  [[nodiscard]] std::uint32_t missing() const {
    return announced - static_cast<std::uint32_t>(records.size());
  }
};

// Reads the archive at `path`. Fails as checkArchive does:
// kNameNotRepresentable, kCannotOpen (anything but a regular file too),
// kReadFailed or kNotAnArchive, with the path.
[[nodiscard]] Status readDirectoryListing(std::string_view path, DirectoryListing& out);
// The same from the archive open in `file`, named `path` in failures.
[[nodiscard]] Status readDirectoryListing(const system::File& file, std::string_view path,
                                          DirectoryListing& out);

}  // namespace lundrove::engine
