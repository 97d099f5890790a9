#pragma once

#include <string_view>

#include "engine/entry_table.h"
#include "engine/failure.h"
#include "engine/progress_reporter.h"

namespace lundrove::engine {

// Writes the table's live rows, in row order, as a new archive at `pathText`
// (a path of the system's own): header "PACK", 12, live x 64, the directory
// at offset 12 and the data right behind it. "@" rows are read from the open
// archive handle, other rows from their files.
//
// The archive is written to a new temporary file beside the target, synced
// and renamed over the target only when complete. On any failure the target
// file, the table, archivePath and the archive handle are as before, the
// temporary file is gone and the result names the cause with its row or path.
// On success archivePath = pathText, the handle is the new file, every live
// "@" row carries the position written for it and every deleted "@" row loses
// its source (see rowHasNoData): its bytes are in no file any more. An added
// row whose path now names the new archive (its file was the target) is
// treated the same way: live, it becomes an "@" row at its new position;
// deleted, it loses its source.
[[nodiscard]] Status rebuildArchive(ArchiveState& state, std::string_view pathText,
                                    ProgressReporter& reporter);

}  // namespace lundrove::engine
