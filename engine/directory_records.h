#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/entry_table.h"

namespace lundrove::engine {

// Appends to `bytes` the directory records of the table's live rows in row
// order, each row's data at `positions` (by row index). Name bytes after the
// first NUL are written as zero, so that no stale bytes reach the file.
void appendDirectoryRecords(const EntryTable& table, std::span<const std::int32_t> positions,
                            std::vector<std::byte>& bytes);

}  // namespace lundrove::engine
