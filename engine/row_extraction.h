#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/block_copy.h"
#include "engine/entry_table.h"
#include "engine/extraction.h"
#include "engine/failure.h"
#include "system/file.h"

namespace lundrove::engine {

// The files an extraction never writes onto: the open archive, the source of
// every live row and of every row asked for. Gathered when first asked, as
// only an output that meets an existing file needs them; asked from any of
// the extraction's threads.
class ProtectedFiles {
 public:
  ProtectedFiles(const ArchiveState& state, const std::vector<int>& rows)
      : state_(state), rows_(rows) {}

  // True when `id` is the identity of one of the files.
  [[nodiscard]] bool holds(const system::FileIdentity& id);

 private:
  void gather();
  void addSource(const EntryRow& row);

  const ArchiveState& state_;
  const std::vector<int>& rows_;
  std::once_flag gathered_;
  std::vector<system::FileIdentity> ids_;
};

class ReplacementBatch;

// What the threads of one extraction share.
struct ExtractionContext {
  const ArchiveState& state;
  const ExtractionOptions& options;
  ProtectedFiles& protectedFiles;
  // Where outputs that replace a file wait to be made durable together.
  ReplacementBatch& replacements;
};

// The rows of an extraction whose outputs may be one file: their outputs'
// paths, letters and trailing dots and spaces ignored, are the same. They
// are written one after another in row order, on one thread, and each meets
// what the earlier ones left exactly as it would one row at a time.
struct OutputGroup {
  struct Written {
    int row = -1;
    std::string path;  // relative to the folder, as written (UTF-8)
  };
  std::vector<Written> written;  // in row order
  int filesWritten = 0;
  int waiting = 0;  // outputs in the ReplacementBatch, not yet renamed in
};

// One row as the calling thread planned it: where its output goes.
struct PlannedOutput {
  std::size_t position = 0;  // in the rows asked for
  int index = -1;
  std::string file;      // the output's name in its folder (UTF-8)
  std::string relative;  // the output, relative to the folder extracted into
  const system::Folder* folder = nullptr;
  bool takenAtStart = false;  // something stood at the output at the first look
};

// The path of an output below the folder as the report shows it: the
// caller's folder text and the path below it.
[[nodiscard]] std::string shownPath(const ExtractionOptions& options, const std::string& relative);

// Copies one planned row to its output: the one row copy of every
// extraction. A damaged row (a negative length, or data at a negative
// position) is written empty, a short source gives what it holds, and both
// are reported kSourceShort once written. What stands at the output is
// looked at only once the new bytes are complete. An output that replaces a
// file is handed to the context's ReplacementBatch, which renames it in
// later and reports then what became of it: the earlier row of this run
// whose output it replaced, or the failure that left the old file there.
[[nodiscard]] std::optional<Failure> extractPlannedRow(const ExtractionContext& context,
                                                       OutputGroup& group, const PlannedOutput& row,
                                                       CopyBuffer& buffer, CopyProgress& progress);

}  // namespace lundrove::engine
