#pragma once

#include <optional>
#include <string_view>

#include "engine/entry_table.h"
#include "engine/failure.h"

namespace lundrove::engine {

// Files of this size or more do not fit the format's signed 32-bit lengths.
inline constexpr std::uint64_t kMaxExternalFileSize = std::uint64_t{1} << 31;

// Clears the header and removes every row. Leaves the archive handle alone.
void resetArchive(ArchiveState& state);

// What an add did: the row added, or why none was.
struct [[nodiscard]] AddResult {
  Status status;
  int row = -1;
  [[nodiscard]] bool ok() const { return status.ok(); }
};

// Appends a row after the last one for the file at `path`, named after the
// first 56 bytes of `title` (Windows-1252). A relative path is made
// absolute from the current folder first. Refuses, changing nothing, with
// kTableFull (the table holds kMaxTableRows rows), kNameNotRepresentable
// (no file can have the path), kCannotOpen or kFileTooLarge. With `expected`, the
// file at `path` must be that one, now and when the row is read
// (kSourceReplaced otherwise): a folder of the path replaced by a link
// meanwhile leads elsewhere.
AddResult addExternalFile(ArchiveState& state, std::string_view path, std::string_view title,
                          const std::optional<system::FileIdentity>& expected = {});

// Marks row `index` deleted. True when it was a live row of the table; false,
// changing nothing, for a deleted row, -1 or an index out of range.
[[nodiscard]] bool deleteRow(ArchiveState& state, int index);

// Empties the table.
void clearAll(ArchiveState& state);

}  // namespace lundrove::engine
