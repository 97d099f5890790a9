#pragma once

#include <string_view>

#include "engine/entry_table.h"

namespace lundrove::engine {

// The source column of a row up to its NUL: "@" or an external file's path.
[[nodiscard]] std::string_view sourceText(const EntryRow& row);

// True when the row's bytes lie in the open archive.
[[nodiscard]] bool isArchiveRow(const EntryRow& row);

// True when the row's bytes are in no file. A rebuild empties the source
// column of every deleted "@" row, whose bytes the new archive no longer holds.
[[nodiscard]] bool rowHasNoData(const EntryRow& row);

// Marks a row as holding no data (see rowHasNoData).
void dropRowData(EntryRow& row);

}  // namespace lundrove::engine
