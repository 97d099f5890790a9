#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/entry_table.h"
#include "engine/failure.h"
#include "system/file.h"

namespace lundrove::engine {

// The source of a row: "@", an external file's path, or empty.
[[nodiscard]] std::string_view sourceText(const EntryRow& row);

// True when the row's bytes lie in the open archive: its source is the
// single character "@" (a file path that starts with it is a file).
[[nodiscard]] bool isArchiveRow(const EntryRow& row);

// True when the row's bytes are in no file. A rebuild empties the source
// of every deleted "@" row, whose bytes the new archive no longer holds.
[[nodiscard]] bool rowHasNoData(const EntryRow& row);

// The open file that holds a row's bytes. Neither copied nor moved: `file`
// may point at `external`.
struct RowSourceFile {
  RowSourceFile() = default;
  RowSourceFile(const RowSourceFile&) = delete;
  RowSourceFile& operator=(const RowSourceFile&) = delete;

  system::File external;               // the row's own file, for a row that is not "@"
  system::FileIdentity identity;       // the identity of `external` once it is open
  const system::File* file = nullptr;  // the open archive or `external`
  std::uint64_t offset = 0;            // where the row's bytes start in *file
  std::string_view path;               // the file's program path, for failures
};

// Opens the file that holds the bytes of row `index`: the open archive for an
// "@" row, else the row's file. kNoArchiveData when the bytes are in no file
// (or no archive is open); kNameNotRepresentable or kCannotOpen for the
// row's file, kSourceReplaced when it is not the file the row was added from. An "@" row's position
// is not checked here: a negative one leaves offset 0, and each caller decides what such a row
// gives.
[[nodiscard]] std::optional<Failure> openRowSource(const ArchiveState& state, int index,
                                                   RowSourceFile& source);

// Reserves the room of a long row in its output before the copy, when its
// source holds all of it: the system's copy then fills blocks found
// beforehand instead of finding them as it goes. A row that may come short
// is not reserved for, so that no reserved room stays past the end of its
// file. Where the file system cannot reserve, nothing changes but the speed,
// so a refusal is no failure.
void reserveRoom(const RowSourceFile& source, std::uint64_t length, system::File& out);

}  // namespace lundrove::engine
