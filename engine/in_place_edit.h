#pragma once

#include <cstdint>

#include "engine/entry_table.h"
#include "engine/failure.h"
#include "engine/progress_reporter.h"

namespace lundrove::engine {

// Why an edit rewrote the archive whole instead of changing it in place.
enum class RewriteReason {
  kNone,           // changed in place
  kAsked,          // a compact rewrite was asked for
  kNoArchive,      // no archive is open (a new one is made)
  kPathElsewhere,  // the archive path names another file than the open archive
  kHeaderShared,   // the old directory or a record's data lie in the header
  kPastTheEnd,     // the old directory or a live row reaches past the end of the file
  kNotWritable,    // the file cannot be opened for writing here (in use, locked)
  kWriteRefused,   // the file system refused to write behind the end of the file
  kPastTwoGiB,     // appended, the archive would pass the format's 2 GiB
  kMostlyGaps,     // after the edit more than half of the file would be gaps
  kNoDataInFile,   // a live row's bytes are in no file
};

// Whether an edit may be made in place, and where everything would go.
struct InPlacePlan {
  RewriteReason rewrite = RewriteReason::kNone;  // kNone: it may
  bool changes = false;                          // anything differs from the archive on disk
  std::uint64_t oldSize = 0;                     // where the appended bytes start
  std::vector<std::int32_t> positions;           // by row: the data of each live row
  std::int32_t dirOffset = 0;                    // the new directory, behind the new data
  std::int32_t dirLength = 0;
  std::uint64_t newSize = 0;       // the file's size after the edit
  std::uint64_t gapBytes = 0;      // its bytes no directory points at then
  std::uint64_t appendedData = 0;  // the added rows' bytes
};

// New rows' bytes of this size or more start at a multiple of
// kInPlaceAlignment in the archive, so that their extraction copies whole
// pages from an aligned source.
inline constexpr std::uint64_t kAlignedRowSize = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kInPlaceAlignment = 4096;

// Plans the edit of the open archive that makes its directory the table's
// live rows in row order: the rows of the archive stay where they are, the
// added rows' bytes and then the new directory go behind the file's end.
[[nodiscard]] InPlacePlan planInPlaceEdit(const ArchiveState& state);

// What an edit did.
struct [[nodiscard]] EditResult {
  Status status;
  RewriteReason rewritten = RewriteReason::kNone;  // kNone: changed in place
  std::uint64_t gapBytes = 0;  // gaps left in the archive (none after a rewrite)
  [[nodiscard]] bool ok() const { return status.ok(); }
};

struct EditOptions {
  bool compact = false;  // rewrite the archive whole, without gaps
};

// Writes the table into the archive open at archivePath: in place where the
// plan allows it, else (or when asked) as rebuildArchive() rewrites it.
//
// In place, the added rows' bytes and the new directory are appended and
// made durable, and only then are the header's directory offset and length
// (8 bytes inside the first sector) rewritten and made durable: until that
// write the file is the old archive with a tail nobody points at, after it
// the new one, and no byte the old archive points at is ever written. An
// archive this user may not write is refused (kReadOnly), as by the
// rewrite. On failure the table and the header kept are as before and the
// tail is cut off again where that can be done. On success every live
// added row is an "@" row at its new position and every deleted "@" row
// loses its source, as after a rebuild; the archive handle stays open. When
// only the last sync fails the new archive stands, and the failure is
// kNotDurable.
EditResult editArchive(ArchiveState& state, const EditOptions& options, ProgressReporter& reporter);

}  // namespace lundrove::engine
