// The rows of the table and their counts.
#include "engine/entry_table.h"

namespace lundrove::engine {

int EntryTable::append(const PakDirEntry& entry, EntrySource source) {
  rows_.push_back(EntryRow{entry, 1, std::move(source)});
  // The count already includes the new row, so the first append gives 0.
  return rowCount() - 1;
}

bool EntryTable::markDeleted(int index) {
  if (!holds(index)) {
    return false;
  }
  EntryRow& row = rows_[static_cast<std::size_t>(index)];
  // Stops a second deletion from counting the row twice, which would make liveCount() too low.
  if (row.inUse != 1) {
    return false;
  }
  row.inUse = 0;
  ++deletedCount_;
  return true;
}

void EntryTable::setSource(int index, EntrySource source) {
  // The index is not checked here: it must be one the table holds.
  rows_[static_cast<std::size_t>(index)].source = std::move(source);
}

void EntryTable::clear() {
  rows_.clear();
  deletedCount_ = 0;
}

}  // namespace lundrove::engine
