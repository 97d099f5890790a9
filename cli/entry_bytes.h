#pragma once

#include <vector>

#include "cli/console.h"
#include "engine/entry_table.h"

namespace lundrove::cli {

// Writes the bytes of the rows of the open archive, one after another in the
// order given, to the console's standard output for bytes. A row whose data
// lie outside the archive, or that it holds only in part, is reported (what
// it holds is written); a failed write to standard output stops the work.
// True when every row was written whole.
[[nodiscard]] bool writeEntryBytes(Console& console, const engine::ArchiveState& state,
                                   const std::vector<int>& rows);

}  // namespace lundrove::cli
