// The directory a written archive gets from the table.
#include "engine/directory_records.h"

#include <algorithm>

#include "engine/pak_format.h"

namespace lundrove::engine {

// Walks deleted rows too, so `positions` is indexed by row, not by record: with rows live,
// deleted, live, the two records take positions[0] and positions[2].
void appendDirectoryRecords(const EntryTable& table, std::span<const std::int32_t> positions,
                            std::vector<std::byte>& bytes) {
  const std::span<const EntryRow> rows = table.rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].inUse != 1) {
      continue;
    }
    // Works on a copy, so the table keeps its own name bytes and position.
    PakDirEntry entry = rows[i].entry;
    const auto nul = std::find(entry.name.begin(), entry.name.end(), '\0');
    std::fill(nul, entry.name.end(), '\0');
    entry.filePos = positions[i];
    const DirEntryBytes record = encodeDirEntry(entry);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
}

}  // namespace lundrove::engine
