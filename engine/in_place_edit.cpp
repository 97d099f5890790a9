// Edits that append to the archive and then repoint its header.
#include "engine/in_place_edit.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/archive_gaps.h"
#include "engine/archive_reader.h"
#include "engine/block_copy.h"
#include "engine/directory_records.h"
#include "engine/pak_format.h"
#include "engine/rebuild.h"
#include "engine/row_source.h"
#include "engine/temp_names.h"
#include "system/file.h"
#include "system/system_path.h"

namespace lundrove::engine {
namespace {

constexpr std::int64_t kLargestPosition = std::numeric_limits<std::int32_t>::max();

// The header's two fields that an edit rewrites: its directory offset and
// length, after the magic.
constexpr std::uint64_t kHeaderFieldsStart = kHeaderDirOffsetAt;

Status failed(FailureKind kind, std::string_view path, int row = -1, int osError = 0) {
  return Status(Failure{kind, std::string(path), row, osError});
}

// Whether [start, start + length) shares a byte with the header's fields.
bool overlapsHeaderFields(std::int64_t start, std::int64_t length) {
  return length > 0 && start < static_cast<std::int64_t>(kHeaderSize) &&
         start + length > static_cast<std::int64_t>(kHeaderFieldsStart);
}

// Why the old archive's bytes forbid an edit in place, if they do: the
// header rewrite would change bytes the old directory points at, or the
// archive is damaged and only the rewrite says how.
RewriteReason oldArchiveBar(const ArchiveState& state, std::uint64_t size) {
  if (size < kHeaderSize) {
    return RewriteReason::kPastTheEnd;
  }
  const PakHeader& header = state.readHeader();
  const auto dirLength = static_cast<std::int64_t>(static_cast<std::uint32_t>(header.dirLength));
  if (dirLength > 0) {
    if (header.dirOffset < 0 || static_cast<std::uint64_t>(header.dirOffset + dirLength) > size) {
      return RewriteReason::kPastTheEnd;
    }
    if (overlapsHeaderFields(header.dirOffset, dirLength)) {
      return RewriteReason::kHeaderShared;
    }
  }
  // Deleted rows count too: a reader of the old archive still reads them.
  for (const EntryRow& row : state.table().rows()) {
    if (isArchiveRow(row) && overlapsHeaderFields(row.entry.filePos, row.entry.fileLen)) {
      return RewriteReason::kHeaderShared;
    }
  }
  for (const EntryRow& row : state.table().rows()) {
    if (row.inUse != 1) {
      continue;
    }
    if (rowHasNoData(row)) {
      return RewriteReason::kNoDataInFile;
    }
    if ((isArchiveRow(row) && !rowDataInside(row.entry, size)) || row.entry.fileLen < 0) {
      return RewriteReason::kPastTheEnd;
    }
  }
  return RewriteReason::kNone;
}

// `position` moved up to the next multiple of the alignment.
std::int64_t aligned(std::int64_t position) {
  constexpr auto kAlign = static_cast<std::int64_t>(kInPlaceAlignment);
  return (position + kAlign - 1) / kAlign * kAlign;
}

// Bytes bound for growing positions of a file from `start` on, written in
// blocks one after the other. What lies between two of them is written as
// zeros, so that no write starts past the end of the file: some file systems
// (FAT in user space) lose data on such writes.
class TailWriter {
 public:
  TailWriter(system::File& out, std::uint64_t start, std::uint64_t total)
      : out_(out),
        start_(start),
        block_(static_cast<std::size_t>(std::min<std::uint64_t>(total, kCopyBlockSize))) {}

  // Room for up to `wanted` bytes at `position`, which is not before the end
  // of what was given so far; empty when a write of what is gathered failed
  // (error() then says why).
  std::span<std::byte> roomAt(std::uint64_t position, std::size_t wanted) {
    if (block_.empty()) {
      return {};  // nothing was to be written
    }
    while (start_ + filled_ < position || filled_ == block_.size()) {
      if (filled_ == block_.size() && !flush()) {
        return {};
      }
      const auto zeros = static_cast<std::size_t>(
          std::min<std::uint64_t>(position - (start_ + filled_), block_.size() - filled_));
      std::fill_n(block_.begin() + static_cast<std::ptrdiff_t>(filled_), zeros, std::byte{0});
      filled_ += zeros;
    }
    const std::size_t room = std::min(wanted, block_.size() - filled_);
    return std::span<std::byte>(block_).subspan(filled_, room);
  }
  void keep(std::size_t bytes) { filled_ += bytes; }
  // Writes what is gathered; false on failure.
  bool flush() {
    if (filled_ > 0) {
      error_ = out_.writeAt(start_, std::span<const std::byte>(block_.data(), filled_));
      start_ += filled_;
      filled_ = 0;
    }
    return error_ == 0;
  }
  [[nodiscard]] int error() const { return error_; }

 private:
  system::File& out_;
  std::uint64_t start_;
  std::vector<std::byte> block_;
  std::size_t filled_ = 0;
  int error_ = 0;
};

// Appends the bytes of live added row `index` at `position`.
Status appendRow(const ArchiveState& state, int index, std::uint64_t position, TailWriter& tail,
                 std::string_view archivePath, ProgressCounter& progress) {
  RowSourceFile source;
  if (std::optional<Failure> f = openRowSource(state, index, source)) {
    return Status(std::move(*f));
  }
  auto left = static_cast<std::uint64_t>(state.table().row(index).entry.fileLen);
  std::uint64_t from = source.offset;
  while (left > 0) {
    const std::span<std::byte> room = tail.roomAt(
        position, static_cast<std::size_t>(std::min<std::uint64_t>(left, kCopyBlockSize)));
    if (room.empty()) {
      return failed(FailureKind::kWriteFailed, archivePath, -1, tail.error());
    }
    const system::IoResult read = source.file->readAt(from, room);
    if (read.osError != 0) {
      return failed(FailureKind::kReadFailed, source.path, index, read.osError);
    }
    if (read.bytes == 0) {
      return failed(FailureKind::kSourceShort, source.path, index);
    }
    tail.keep(read.bytes);
    progress.advance(read.bytes);
    position += read.bytes;
    from += read.bytes;
    left -= read.bytes;
  }
  return {};
}

// Writes the added rows' bytes and the new directory behind the old end.
Status writeTail(const ArchiveState& state, const InPlacePlan& plan, system::File& out,
                 ProgressCounter& progress) {
  const std::string_view archivePath = state.archivePath();
  TailWriter tail(out, plan.oldSize, plan.newSize - plan.oldSize);
  const std::span<const EntryRow> rows = state.table().rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].inUse == 1 && !isArchiveRow(rows[i])) {
      if (Status status =
              appendRow(state, static_cast<int>(i), static_cast<std::uint64_t>(plan.positions[i]),
                        tail, archivePath, progress);
          !status.ok()) {
        return status;
      }
    }
  }
  // The new directory: the live rows in row order at their planned positions.
  std::vector<std::byte> directory;
  directory.reserve(static_cast<std::size_t>(plan.dirLength));
  appendDirectoryRecords(state.table(), plan.positions, directory);
  std::span<const std::byte> left(directory);
  auto position = static_cast<std::uint64_t>(plan.dirOffset);
  while (!left.empty()) {
    const std::span<std::byte> room = tail.roomAt(position, left.size());
    if (room.empty()) {
      return failed(FailureKind::kWriteFailed, archivePath, -1, tail.error());
    }
    std::copy_n(left.begin(), room.size(), room.begin());
    tail.keep(room.size());
    position += room.size();
    left = left.subspan(room.size());
  }
  if (!tail.flush()) {
    return failed(FailureKind::kWriteFailed, archivePath, -1, tail.error());
  }
  return {};
}

// The header's directory offset and length as the file holds them.
std::array<std::byte, kHeaderSize - kHeaderFieldsStart> headerFields(std::int32_t dirOffset,
                                                                     std::int32_t dirLength) {
  PakHeader header;
  header.magic = kPakMagic;
  header.dirOffset = dirOffset;
  header.dirLength = dirLength;
  const HeaderBytes bytes = encodeHeader(header);
  std::array<std::byte, kHeaderSize - kHeaderFieldsStart> fields{};
  std::copy(bytes.begin() + kHeaderFieldsStart, bytes.end(), fields.begin());
  return fields;
}

// The table after the edit: added rows are rows of the archive now, and
// deleted rows of the archive have their bytes in no directory.
void adoptEdit(ArchiveState& state, const InPlacePlan& plan) {
  EntryTable& table = state.table();
  for (int i = 0; i < table.rowCount(); ++i) {
    const EntryRow& row = table.row(i);
    if (row.inUse == 1 && !isArchiveRow(row)) {
      table.entryOf(i).filePos = plan.positions[static_cast<std::size_t>(i)];
      table.setSource(i, EntrySource::archive());
    } else if (row.inUse != 1 && isArchiveRow(row)) {
      table.setSource(i, EntrySource{});
    }
  }
  PakHeader header;
  header.magic = kPakMagic;
  header.dirOffset = plan.dirOffset;
  header.dirLength = plan.dirLength;
  state.setReadHeader(header);
}

// The archive opened for writing, as the edit in place needs it: the file
// the open archive is, which this user may write, with its folder and its
// name there. kNone and the file, a reason to rewrite instead, or a
// failure.
struct WritableArchive {
  Status status;
  RewriteReason rewrite = RewriteReason::kNone;
};

WritableArchive openForWriting(const ArchiveState& state, system::File& out, system::Folder& folder,
                               std::string& name) {
  const std::optional<std::string> native = system::systemPath(state.archivePath());
  std::string target;
  if (!native || native->empty() || system::linkTarget(*native, target) != 0) {
    return {{}, RewriteReason::kPathElsewhere};  // the rewrite says why
  }
  if (folder.open(folderOf(target)) != 0) {
    return {{}, RewriteReason::kPathElsewhere};
  }
  name = lastPartOf(target);
  switch (folder.mayWrite(name)) {
    case 0:
      break;
    case EACCES:
      return {failed(FailureKind::kReadOnly, state.archivePath()), RewriteReason::kNone};
    default:
      return {{}, RewriteReason::kPathElsewhere};
  }
  system::FileIdentity opened;
  if (const int rc = out.openReadWrite(target, opened); rc != 0) {
    if (rc == EACCES) {
      return {failed(FailureKind::kReadOnly, state.archivePath()), RewriteReason::kNone};
    }
    return {{}, RewriteReason::kNotWritable};
  }
  system::FileIdentity held;
  if (state.archiveHandle().identity(held) != 0 || held != opened) {
    out.close();
    return {{}, RewriteReason::kPathElsewhere};
  }
  return {};
}

// Whether a failed write of the tail is the file system refusing that kind
// of write rather than a fault of the disk: some (fusefat, on a file of less
// than one cluster) refuse a write at the end of a file opened again, yet
// make a new file whole.
bool writeRefused(const Status& status) {
  if (status.ok() || status.failure().kind != FailureKind::kWriteFailed) {
    return false;
  }
  const int rc = status.failure().osError;
  return rc == EPERM || rc == EOPNOTSUPP || rc == ENOSYS || rc == EINVAL;
}

// Appends, syncs, repoints the header and syncs again. `refused` tells a
// tail the file system would not take (nothing changed; see writeRefused).
Status writeInPlace(ArchiveState& state, const InPlacePlan& plan, system::File& out,
                    ProgressReporter& reporter, bool& refused) {
  const std::string_view archivePath = state.archivePath();
  ProgressCounter progress(reporter);
  progress.begin(plan.appendedData);
  Status status = writeTail(state, plan, out, progress);
  refused = writeRefused(status);
  if (status.ok()) {
    if (const int rc = out.sync(); rc != 0) {
      status = failed(FailureKind::kWriteFailed, archivePath, -1, rc);
    }
  }
  if (!status.ok()) {
    // Nobody points at the tail: it goes again.
    (void)out.truncate(plan.oldSize);
    return status;
  }
  const PakHeader& old = state.readHeader();
  if (const int rc = out.writeAt(kHeaderFieldsStart, headerFields(plan.dirOffset, plan.dirLength));
      rc != 0) {
    // The old header is written back in case the failed write reached the
    // file; only then does the tail go again.
    if (out.writeAt(kHeaderFieldsStart, headerFields(old.dirOffset, old.dirLength)) == 0) {
      (void)out.truncate(plan.oldSize);
    }
    return failed(FailureKind::kWriteFailed, archivePath, -1, rc);
  }
  const int synced = out.sync();
  adoptEdit(state, plan);
  progress.end();
  if (synced != 0) {
    // The new archive is what the file holds, but may not survive a crash.
    return failed(FailureKind::kNotDurable, archivePath, -1, synced);
  }
  return {};
}

}  // namespace

InPlacePlan planInPlaceEdit(const ArchiveState& state) {
  InPlacePlan plan;
  if (!state.archiveHandle().isOpen() || state.archiveHandle().size(plan.oldSize) != 0) {
    plan.rewrite = RewriteReason::kNoArchive;
    return plan;
  }
  plan.rewrite = oldArchiveBar(state, plan.oldSize);
  if (plan.rewrite != RewriteReason::kNone) {
    return plan;
  }
  const EntryTable& table = state.table();
  const std::span<const EntryRow> rows = table.rows();
  plan.positions.assign(rows.size(), 0);
  std::vector<ByteRange> used;
  used.reserve(static_cast<std::size_t>(table.liveCount()) + 2);
  auto position = static_cast<std::int64_t>(plan.oldSize);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const EntryRow& row = rows[i];
    const auto length = static_cast<std::int64_t>(row.entry.fileLen);
    if (row.inUse != 1) {
      plan.changes = plan.changes || isArchiveRow(row);
      continue;
    }
    std::int64_t at = row.entry.filePos;
    if (!isArchiveRow(row)) {
      plan.changes = true;
      if (static_cast<std::uint64_t>(length) >= kAlignedRowSize) {
        position = aligned(position);
      }
      at = position;
      position += length;
      plan.appendedData += static_cast<std::uint64_t>(length);
      if (position > kLargestPosition) {
        plan.rewrite = RewriteReason::kPastTwoGiB;
        return plan;
      }
    }
    plan.positions[i] = static_cast<std::int32_t>(at);
    used.push_back({static_cast<std::uint64_t>(at), static_cast<std::uint64_t>(length)});
  }
  const std::int64_t dirLength =
      static_cast<std::int64_t>(table.liveCount()) * static_cast<std::int64_t>(kDirEntrySize);
  if (position + dirLength > kLargestPosition) {
    plan.rewrite = RewriteReason::kPastTwoGiB;
    return plan;
  }
  plan.dirOffset = static_cast<std::int32_t>(position);
  plan.dirLength = static_cast<std::int32_t>(dirLength);
  plan.newSize = static_cast<std::uint64_t>(position + dirLength);
  used.push_back({0, kHeaderSize});
  used.push_back({static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(dirLength)});
  plan.gapBytes = bytesNotCovered(plan.newSize, std::move(used));
  if (plan.changes && plan.gapBytes > plan.newSize / 2) {
    plan.rewrite = RewriteReason::kMostlyGaps;
  }
  return plan;
}

EditResult editArchive(ArchiveState& state, const EditOptions& options,
                       ProgressReporter& reporter) {
  const auto rewrite = [&](RewriteReason why) {
    return EditResult{rebuildArchive(state, state.archivePath(), reporter), why, 0};
  };
  if (options.compact) {
    return rewrite(RewriteReason::kAsked);
  }
  const InPlacePlan plan = planInPlaceEdit(state);
  if (plan.rewrite != RewriteReason::kNone) {
    return rewrite(plan.rewrite);
  }
  if (!plan.changes) {
    return {Status(), RewriteReason::kNone, plan.gapBytes};
  }
  system::File out;
  system::Folder folder;
  std::string name;
  const WritableArchive writable = openForWriting(state, out, folder, name);
  if (!writable.status.ok()) {
    return {writable.status, RewriteReason::kNone, 0};
  }
  if (writable.rewrite != RewriteReason::kNone) {
    return rewrite(writable.rewrite);
  }
  bool refused = false;
  EditResult result{writeInPlace(state, plan, out, reporter, refused), RewriteReason::kNone,
                    plan.gapBytes};
  if (refused) {
    // The header still points where it did, at the old directory.
    out.close();
    return rewrite(RewriteReason::kWriteRefused);
  }
  if (result.status.ok()) {
    // What a killed rewrite of this archive left beside it goes, as after
    // a rewrite.
    removeLeftoverTemps(folder, name);
  }
  return result;
}

}  // namespace lundrove::engine
