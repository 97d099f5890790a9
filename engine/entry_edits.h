#pragma once

#include <string_view>

#include "engine/entry_table.h"
#include "engine/failure.h"
#include "engine/table_view.h"

namespace lundrove::engine {

// Files of this size or more do not fit the format's signed 32-bit lengths.
inline constexpr std::uint64_t kMaxExternalFileSize = std::uint64_t{1} << 31;

// Clears the header and removes every row. Leaves the archive handle alone.
void resetArchive(ArchiveState& state);

// Appends a row for the file at `path` named after `title` (both
// Windows-1252), lists the whole title and selects line 0. A relative path is
// made absolute from the current folder first. Refuses, changing
// nothing, with kTableFull (the table holds kMaxTableRows rows), kPathTooLong,
// kNameNotRepresentable, kCannotOpen or kFileTooLarge.
[[nodiscard]] Status addExternalFile(ArchiveState& state, TableView& view, std::string_view path,
                                     std::string_view title);

// Marks row `index` deleted when it is a live row of the table, then selects
// line 0 in every case (also for -1 or an index out of range).
void deleteRow(ArchiveState& state, TableView& view, int index);

// Empties the table and the list.
void clearAll(ArchiveState& state, TableView& view);

}  // namespace lundrove::engine
