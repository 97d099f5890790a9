#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_table.h"
#include "engine/failure.h"
#include "engine/output_names.h"
#include "engine/progress_reporter.h"

namespace lundrove::engine {

// One extraction for every caller. Every output is written in full before
// it gets its name (see OutputFile): it is linked in when the name is free,
// else renamed over what stands there after a sync. The folder is opened
// once, and every part below it is walked by descriptor and never through a
// link, so nothing is written outside it whatever the names hold; a link at
// an output is replaced, never written through. An output that fails is
// removed. The open archive, the source of every live row and the source of
// every row asked for are never written onto, however an output reaches
// them (same device and inode, links followed): such a row is reported
// kOutputIsSource. Neither is a file its owner may not write (kReadOnly).

struct ExtractionOptions {
  OutputNaming naming = OutputNaming::kFoldersKept;
  // An existing file at an output is kept and reported (kCannotCreate,
  // EEXIST), unless this run wrote it.
  bool keepOld = false;
  // The most threads the copies use; 0: as many as speed the rows (see
  // copyThreadCount in copy_workers.h).
  unsigned threads = 0;
  // For one row: the name it is written under in the folder (a file name of
  // the system, one part), instead of one of its own.
  std::string givenName;
  // How the report shows an output: this text (the folder as the caller
  // names it) and the output's path below the folder (UTF-8, "/" between
  // folders).
  std::string shownFolder;
  // The most characters (system::pathCharacters) an output may have as
  // shown; a longer one fails with kPathTooLong (a caller's buffers). 0: no
  // limit.
  std::size_t longestShownPath = 0;
};

// A row whose output a later row of the same extraction replaced: `row`'s
// data is no longer on disk at `path` (as shown); `byRow`'s is. Two outputs
// are one when one row wrote that very path, or when the volume takes their
// names for one file (names differing in case on FAT or Windows).
struct Replacement {
  int row = -1;
  int byRow = -1;
  std::string path;
  friend bool operator==(const Replacement&, const Replacement&) = default;
};

// A row whose name gives no output, and why.
struct UnusableName {
  int row = -1;
  NameRefusal refusal;
};

// What an extraction did. `failures`: every row asked for that was not
// written in full, in the order of the rows asked for; a damaged row (its
// source holds fewer bytes than its length) is written with what the source
// holds and listed as kSourceShort. A name that gives no output is listed as
// kUnusableTitle or kNameNotRepresentable there (path: the name), and with
// its reason in `unusableNames`. `replaced`, in the later row's order: every
// row whose output a later row replaced, which is no failure. A failure
// without a row (row -1) concerns the folder, and then nothing was written.
struct [[nodiscard]] ExtractionReport {
  std::vector<Failure> failures;
  std::vector<Replacement> replaced;
  std::vector<UnusableName> unusableNames;
  int filesWritten = 0;
  [[nodiscard]] bool ok() const { return failures.empty(); }
};

// Copies the given rows below `folder` (a file-system name; empty: the
// current folder), each at the output its name gives, making folders as
// needed. Rows that cannot be written are reported and the others written.
// Folders are made, and rows planned, in row order on the calling thread;
// the copies are spread over threads, rows whose outputs may be one file
// one after another on one, so that each meets the outputs of the rows
// before it as it would one row at a time and the later one remains. The
// reporter is called from the calling thread only.
[[nodiscard]] ExtractionReport extractRows(ArchiveState& state, const std::string& folder,
                                           const std::vector<int>& rows,
                                           const ExtractionOptions& options,
                                           ProgressReporter& reporter);

// The window's two extractions, on extractRows.
// Copies row `index` to `outPath`. The row's inUse flag is not consulted; a deleted "@" row
// whose bytes a rebuild dropped fails with kNoArchiveData. An index outside
// the table reads nothing and fails with kNoSuchRow.
[[nodiscard]] ExtractionReport extractRow(ArchiveState& state, int index, std::string_view outPath,
                                          ProgressReporter& reporter);

// Copies every live row into `folder` (empty: the current folder) under its
// file title; failure paths are the folder's text and the title. An output
// of more than `longestPath` characters (0: no limit) fails with
// kPathTooLong. When the folder cannot be opened, every row fails with
// kCannotCreate.
[[nodiscard]] ExtractionReport extractAll(ArchiveState& state, std::string_view folder,
                                          std::size_t longestPath, ProgressReporter& reporter);
// The same with no limit.
[[nodiscard]] ExtractionReport extractAll(ArchiveState& state, std::string_view folder,
                                          ProgressReporter& reporter);

}  // namespace lundrove::engine
