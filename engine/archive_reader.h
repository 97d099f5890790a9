#pragma once

#include <cstdint>
#include <string_view>

#include "engine/entry_table.h"
#include "engine/failure.h"
#include "engine/pak_format.h"

namespace lundrove::engine {

// Opens the file at `path` and checks that it starts with
// "PACK". On success archiveHandle holds the open file and readHeader its
// header, the bytes a short file lacks read as zero. Anything but a regular
// file (a folder, a pipe) is refused with kCannotOpen, without waiting on it.
// On failure the file is closed and the state is left as it was:
// kNameNotRepresentable, kCannotOpen, kReadFailed or kNotAnArchive, with the
// path.
[[nodiscard]] Status checkArchive(ArchiveState& state, std::string_view path);

// The outcome of loading a directory: whether it loaded (the table then
// holds one row per record, and nothing else), how many rows, and how many
// of them are damaged (a record missing from the file, or data lying outside
// it).
struct [[nodiscard]] LoadResult {
  Status status;
  int rowsLoaded = 0;
  int damagedRows = 0;
};

// What becomes of the records a directory announces and the file lacks.
enum class MissingRecords {
  kEmptyRows,  // each loads as an empty row (empty name, position 0, length 0)
  kLeftOut,    // none loads: the caller reports them, once (a 12-byte file may
               // announce millions)
};

// Fills the table from the directory of the archive opened by checkArchive,
// one row per record. A directory of more than
// `mostRows` records, or of more than the format allows (kMaxTableRows, a
// directory within 2 GiB), is refused with kTooManyRows before anything is
// read or loaded.
LoadResult loadDirectory(ArchiveState& state, int mostRows = kMaxTableRows,
                         MissingRecords missing = MissingRecords::kEmptyRows);

// True when the record's data lie wholly inside a file of `fileSize` bytes:
// position and length not negative, and their sum not past the end. A record
// of no bytes holds nothing outside the file, wherever it points. The
// bytes of a row for which this is false must never be read.
[[nodiscard]] bool rowDataInside(const PakDirEntry& entry, std::uint64_t fileSize);

}  // namespace lundrove::engine
