#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/pak_format.h"
#include "system/file.h"

namespace lundrove::engine {

inline constexpr int kMaxRows = 8000;
// Paths and names are Windows-1252 texts of at most 259 characters.
inline constexpr std::size_t kMaxPathLength = 259;
inline constexpr char kArchiveMarker = '@';
inline constexpr std::string_view kUnusedRowText =
    "*****************  [Block inutilis\xE9] [0 Octets]  *****************";

// Where a row's bytes are: the single character "@" for the open archive, or
// the absolute Windows-1252 path of an external file, which never is that
// one character. Always NUL-terminated.
using EntrySource = std::array<char, kMaxPathLength + 1>;

struct EntryRow {
  PakDirEntry entry;
  std::int32_t inUse = 0;  // 1 live, 0 deleted or never filled
  EntrySource source{};
};

struct EntryTable {
  std::array<EntryRow, kMaxRows> rows{};
  std::int32_t rowCount = 0;      // list lines, deleted rows included
  std::int32_t deletedCount = 0;  // rows marked deleted
  [[nodiscard]] std::int32_t liveCount() const { return rowCount - deletedCount; }
};

// The archive being edited; one for the whole run. Large (the fixed table):
// allocate it once on the heap.
struct ArchiveState {
  std::string archivePath;     // Windows-1252, at most 259 characters
  std::string archiveTitle;    // Windows-1252
  system::File archiveHandle;  // the open archive, or none
  PakHeader readHeader;
  std::int32_t unsavedFlag = 0;
  EntryTable table;
};

}  // namespace lundrove::engine
