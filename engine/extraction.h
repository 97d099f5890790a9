#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_table.h"
#include "engine/failure.h"
#include "engine/progress_reporter.h"

namespace lundrove::engine {

// Every output is written in full before it gets its name (see OutputFile):
// it is linked in when the name is free, else renamed over what stands there.
// Nothing is written through a link at the output path, and an output that
// fails is removed, so no half-written file stays under the final name. An
// existing output that is the open archive or the source of a live row (same
// device and inode, links followed) is left untouched and reported as
// kOutputIsSource.

// A row whose output file a later row of the same extraction wrote over:
// `row`'s data is no longer on disk at `path`; `byRow`'s is.
struct Replacement {
  int row = -1;
  int byRow = -1;
  std::string path;  // Windows-1252 program path
  friend bool operator==(const Replacement&, const Replacement&) = default;
};

// What an extraction did: every row that could not be written in full, with
// its kind, row and path. A damaged row (its source holds fewer bytes than
// its length) is written with what the source holds and listed as
// kSourceShort. `replaced` lists, in row order of the later row, every row
// whose file a later row replaced; that is no failure.
struct [[nodiscard]] ExtractionReport {
  std::vector<Failure> failures;
  std::vector<Replacement> replaced;
  int filesWritten = 0;
  [[nodiscard]] bool ok() const { return failures.empty(); }
};

// Copies row `index` to `outPath` (a Windows-1252 program path). The row's
// inUse flag is not consulted; a deleted "@" row whose bytes a rebuild
// dropped fails with kNoArchiveData. An index outside the table reads nothing
// and fails with kNoSuchRow.
[[nodiscard]] ExtractionReport extractRow(ArchiveState& state, int index, std::string_view outPath,
                                          ProgressReporter& reporter);

// Copies every live row into `folder` (empty: the current folder) under its
// file title. Rows that cannot be written are skipped and reported, in row
// order; the others are written. When two rows have the same title the later
// one remains and the earlier one is listed as replaced: same file means the
// same file on disk, so titles that differ only in case count on a volume
// that ignores it. The rows are spread over threads (see copy_workers.h),
// rows whose titles may name one file on one thread in row order; the
// reporter is called only from the calling thread.
[[nodiscard]] ExtractionReport extractAll(ArchiveState& state, std::string_view folder,
                                          ProgressReporter& reporter);

}  // namespace lundrove::engine
