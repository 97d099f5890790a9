// Writing the archive file from the table.
#include "engine/rebuild.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive_reader.h"
#include "engine/block_copy.h"
#include "engine/directory_records.h"
#include "engine/output_file.h"
#include "engine/pak_format.h"
#include "engine/row_read_ahead.h"
#include "engine/row_source.h"
#include "engine/temp_names.h"
#include "system/file.h"
#include "system/system_path.h"

namespace lundrove::engine {
namespace {

Status failed(FailureKind kind, std::string_view path, int row = -1, int osError = 0) {
  return Status(Failure{kind, std::string(path), row, osError});
}

// Where every live row's data go in the new file, and the totals.
struct Layout {
  std::vector<std::int32_t> positions;  // by row index; unused for deleted rows
  std::int32_t liveCount = 0;
  std::uint64_t dataBytes = 0;
};

// Whether the bytes of `row`, a row of the open archive, lie inside it; false
// when its size cannot be read.
bool rowInsideArchive(const ArchiveState& state, const EntryRow& row) {
  std::uint64_t size = 0;
  return state.archiveHandle().isOpen() && state.archiveHandle().size(size) == 0 &&
         rowDataInside(row.entry, size);
}

// Lays the live rows out behind the header and directory. Fails when a row's
// length is negative or the file would reach past the largest signed 32-bit
// position.
Status planLayout(const ArchiveState& state, Layout& layout) {
  const EntryTable& table = state.table();
  const std::string_view archivePath = state.archivePath();
  const std::span<const EntryRow> rows = table.rows();
  layout.positions.assign(rows.size(), 0);
  layout.liveCount = table.liveCount();
  constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
  std::int64_t position =
      static_cast<std::int64_t>(kHeaderSize) +
      static_cast<std::int64_t>(layout.liveCount) * static_cast<std::int64_t>(kDirEntrySize);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const EntryRow& row = rows[i];
    if (row.inUse != 1) {
      continue;
    }
    const int index = static_cast<int>(i);
    if (row.entry.fileLen < 0) {
      return failed(FailureKind::kSourceShort, isArchiveRow(row) ? archivePath : sourceText(row),
                    index);
    }
    layout.positions[i] = static_cast<std::int32_t>(std::min(position, kLargest));
    position += row.entry.fileLen;
    if (position > kLargest) {
      // A row of the open archive that claims more than the archive holds is
      // damaged, not too large.
      if (isArchiveRow(row) && !rowInsideArchive(state, row)) {
        return failed(FailureKind::kSourceShort, archivePath, index);
      }
      return failed(FailureKind::kArchiveTooLarge, {}, index);
    }
    layout.dataBytes += static_cast<std::uint64_t>(row.entry.fileLen);
  }
  return {};
}

// The header and directory of the new file.
std::vector<std::byte> headerAndDirectory(const EntryTable& table, const Layout& layout) {
  std::vector<std::byte> bytes;
  bytes.reserve(kHeaderSize + static_cast<std::size_t>(layout.liveCount) * kDirEntrySize);
  PakHeader header;
  header.magic = kPakMagic;
  header.dirOffset = static_cast<std::int32_t>(kHeaderSize);
  header.dirLength = layout.liveCount * static_cast<std::int32_t>(kDirEntrySize);
  const HeaderBytes headerBytes = encodeHeader(header);
  bytes.insert(bytes.end(), headerBytes.begin(), headerBytes.end());
  appendDirectoryRecords(table, layout.positions, bytes);
  return bytes;
}

// Everything one rebuild works with.
struct RebuildJob {
  const ArchiveState& state;
  std::string_view pathText;
  system::File& out;
  // By row: the file each live added row was read from.
  std::vector<std::optional<system::FileIdentity>>& sourceIds;
  CopyBuffer& buffer;
  ProgressCounter& progress;
};

// Copies one live row of a block or more into the new file, where its bytes
// start at `position`.
Status copyLargeRow(RebuildJob& job, int index, std::uint64_t position) {
  RowSourceFile source;
  if (std::optional<Failure> f = openRowSource(job.state, index, source)) {
    return Status(std::move(*f));
  }
  const EntryRow& row = job.state.table().row(index);
  if (!isArchiveRow(row)) {
    job.sourceIds[static_cast<std::size_t>(index)] = source.identity;
  }
  if (isArchiveRow(row) && row.entry.filePos < 0) {
    return failed(FailureKind::kSourceShort, source.path, index);
  }
  const auto length = static_cast<std::uint64_t>(row.entry.fileLen);
  const CopyResult copy =
      copyBlocks(*source.file, source.offset, length, job.out, position, job.buffer, job.progress);
  if (copy.writeError != 0) {
    return failed(FailureKind::kWriteFailed, job.pathText, -1, copy.writeError);
  }
  if (copy.readError != 0) {
    return failed(FailureKind::kReadFailed, source.path, index, copy.readError);
  }
  if (copy.copied < length) {
    return failed(FailureKind::kSourceShort, source.path, index);
  }
  return {};
}

// The live rows in row order, and the batches they form. Rows of at most a
// block follow each other into one block until the next one would not fit,
// as a buffer gathering them would hold them. A larger row that goes through
// memory is read in pieces of a block, one batch each, so that its reading
// and its writing overlap rather than the writer reading it itself; one that
// the system can copy on its own is left to the writer (which still copies
// it through memory where the system turns the copy down).
struct RowPlan {
  std::vector<PlannedRow> rows;
  std::vector<RowBatch> batches;
};

// The most batches the live rows can form: one per row, or one per block of
// a larger row.
std::size_t mostBatches(const EntryTable& table, const Layout& layout) {
  std::size_t count = 0;
  const std::span<const EntryRow> rows = table.rows();
  for (std::size_t i = 0; i < layout.positions.size(); ++i) {
    if (rows[i].inUse == 1) {
      const auto length = static_cast<std::uint64_t>(rows[i].entry.fileLen);
      count += length > kCopyBlockSize
                   ? static_cast<std::size_t>((length + kCopyBlockSize - 1) / kCopyBlockSize)
                   : 1;
    }
  }
  return count;
}

RowPlan planRows(const EntryTable& table, const Layout& layout) {
  RowPlan plan;
  plan.rows.reserve(static_cast<std::size_t>(layout.liveCount));
  plan.batches.reserve(mostBatches(table, layout));
  bool batchOpen = false;
  const std::span<const EntryRow> rows = table.rows();
  for (std::size_t i = 0; i < layout.positions.size(); ++i) {
    if (rows[i].inUse != 1) {
      continue;
    }
    const auto length = static_cast<std::uint64_t>(rows[i].entry.fileLen);
    const auto position = static_cast<std::uint64_t>(layout.positions[i]);
    const std::size_t k = plan.rows.size();
    plan.rows.push_back({static_cast<int>(i), length});
    if (length > kCopyBlockSize) {
      batchOpen = false;
      const EntryRow& row = rows[i];
      const std::uint64_t from =
          isArchiveRow(row) ? static_cast<std::uint64_t>(std::max(row.entry.filePos, 0)) : 0;
      if (kernelCopyFits(length, from, position)) {
        continue;
      }
      for (std::uint64_t offset = 0; offset < length; offset += kCopyBlockSize) {
        const auto bytes =
            static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBlockSize, length - offset));
        plan.batches.push_back({k, k + 1, position + offset, bytes, offset, true});
      }
      continue;
    }
    if (!batchOpen || plan.batches.back().bytes + length > kCopyBlockSize) {
      plan.batches.push_back({k, k, position, 0});
      batchOpen = true;
    }
    RowBatch& batch = plan.batches.back();
    batch.end = k + 1;
    batch.bytes += static_cast<std::size_t>(length);
  }
  return plan;
}

// The threads that read rows ahead: one per processor this process may run
// on, at most kMaxReadAheadThreads; none where only one is free.
unsigned readAheadThreads() {
  const unsigned usable = system::usableProcessorCount();
  return usable < 2 ? 0 : std::min(usable, kMaxReadAheadThreads);
}

// Writes one batch read ahead into the new file, telling its bytes as a
// copy of one row after the other would: each row of a batch of rows, each
// piece of a larger row.
Status writeBatch(RebuildJob& job, const RowPlan& plan, const RowBatch& batch,
                  const ReadBatch& read) {
  if (!batch.piece) {
    for (std::size_t k = batch.first; k < read.failedAt; ++k) {
      job.progress.advance(plan.rows[k].length);
    }
  }
  if (read.failure) {
    job.progress.advance(read.partial);
    return Status(*read.failure);
  }
  if (batch.piece) {
    job.progress.advance(batch.bytes);
  }
  if (const int rc = job.out.writeAll(read.bytes); rc != 0) {
    return failed(FailureKind::kWriteFailed, job.pathText, -1, rc);
  }
  return {};
}

// Whether the live rows' bytes look all there, as far as can be told before
// reading them: every row of the open archive lies inside it (added files
// were sized when they were added). A build of rows that are not will
// fail, and must not reserve the room they claim first.
bool rowsLookWhole(const ArchiveState& state) {
  std::optional<std::uint64_t> archiveSize;
  for (const EntryRow& row : state.table().rows()) {
    if (row.inUse != 1 || !isArchiveRow(row)) {
      continue;
    }
    if (!archiveSize) {
      std::uint64_t size = 0;
      if (!state.archiveHandle().isOpen() || state.archiveHandle().size(size) != 0) {
        return false;
      }
      archiveSize = size;
    }
    if (!rowDataInside(row.entry, *archiveSize)) {
      return false;
    }
  }
  return true;
}

// Writes the whole new archive into `out`: the header and directory, then
// every live row's bytes in row order, all but the rows of a copy step or
// more read ahead on other threads.
Status writeArchive(RebuildJob& job, const Layout& layout) {
  const std::vector<std::byte> head = headerAndDirectory(job.state.table(), layout);
  // Room for a large archive reserved before it is written, as for a long
  // extracted row: the copies then fill blocks found beforehand. A refusal
  // costs only speed; a build that fails discards the file with its room.
  if (const std::uint64_t total = head.size() + layout.dataBytes;
      total >= kKernelCopyStep && rowsLookWhole(job.state)) {
    (void)job.out.reserve(total);
  }
  if (const int rc = job.out.writeAll(head); rc != 0) {
    return failed(FailureKind::kWriteFailed, job.pathText, -1, rc);
  }
  const RowPlan plan = planRows(job.state.table(), layout);
  RowReadAhead readAhead(job.state, plan.rows, plan.batches, job.sourceIds, readAheadThreads());
  std::size_t nextBatch = 0;
  for (std::size_t k = 0; k < plan.rows.size();) {
    if (nextBatch < plan.batches.size() && plan.batches[nextBatch].first == k) {
      // A batch of rows, or every piece of one row.
      do {
        const RowBatch& batch = plan.batches[nextBatch];
        if (Status status = writeBatch(job, plan, batch, readAhead.take(nextBatch)); !status.ok()) {
          return status;
        }
        readAhead.release();
        k = batch.end;
        ++nextBatch;
      } while (nextBatch < plan.batches.size() && plan.batches[nextBatch].continuesRow());
      continue;
    }
    const int index = plan.rows[k].index;
    if (Status status = copyLargeRow(
            job, index,
            static_cast<std::uint64_t>(layout.positions[static_cast<std::size_t>(index)]));
        !status.ok()) {
      return status;
    }
    ++k;
  }
  return {};
}

// The file each added row's bytes come from, as far as it decides whether
// the rebuild replaces it: live rows were read from theirs, the files of
// deleted ones are looked up by path. Taken before the new archive is
// renamed into place.
void identifyDeletedSources(const EntryTable& table,
                            std::vector<std::optional<system::FileIdentity>>& ids) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const EntryRow& row = table.rows()[i];
    if (row.inUse == 1 || isArchiveRow(row) || rowHasNoData(row)) {
      continue;
    }
    const std::optional<std::string> native = system::systemPath(sourceText(row));
    if (system::FileIdentity id; native && system::identityOf(*native, id) == 0) {
      ids[i] = id;
    }
  }
}

// Brings the table in line with the file just written. An added row whose
// file was the one the new archive replaced (the archive added into itself,
// or the target chosen at an added file's path) has its bytes only in the
// new archive, so it becomes an archive row there.
void adoptNewLayout(EntryTable& table, const Layout& layout,
                    const std::optional<system::FileIdentity>& replaced,
                    const std::vector<std::optional<system::FileIdentity>>& sourceIds) {
  for (std::size_t i = 0; i < layout.positions.size(); ++i) {
    const int index = static_cast<int>(i);
    const EntryRow& row = table.row(index);
    if (replaced && !isArchiveRow(row) && sourceIds[i] == replaced) {
      table.setSource(index, EntrySource::archive());
    }
    if (!isArchiveRow(row)) {
      continue;
    }
    if (row.inUse == 1) {
      table.entryOf(index).filePos = layout.positions[i];
    } else {
      table.setSource(index, EntrySource{});
    }
  }
}

// The new archive replaces the old one with the old one's owner, group and
// mode, so that a private archive stays private and stays its owner's. An
// archive this user may not write is not replaced at all, nor a pipe or a
// device standing at the path.
Status keepOwnershipOfOld(OutputFile& temp, std::string_view pathText) {
  switch (const int access = temp.folder().mayWrite(temp.finalName())) {
    case 0:
      break;
    case ENOENT:
    case EISDIR:
      return {};  // nothing there yet, or a folder, which the rename refuses
    case EACCES:
      return failed(FailureKind::kReadOnly, pathText);
    case EINVAL:
      return failed(FailureKind::kCannotOpen, pathText, -1, EINVAL);
    default:
      return failed(FailureKind::kCannotCreate, pathText, -1, access);
  }
  if (const int rc = temp.file().takeOwnershipOf(temp.folder(), temp.finalName()); rc != 0) {
    return failed(FailureKind::kWriteFailed, pathText, -1, rc);
  }
  return {};
}

}  // namespace

Status rebuildArchive(ArchiveState& state, std::string_view pathText, ProgressReporter& reporter) {
  const std::optional<std::string> target = system::systemPath(pathText);
  if (!target || target->empty()) {
    return failed(FailureKind::kNameNotRepresentable, pathText);
  }
  Layout layout;
  if (Status status = planLayout(state, layout); !status.ok()) {
    return status;
  }
  // Through a link, the file it names is rebuilt, in its own folder, and the
  // link stays.
  std::string targetFile;
  if (const int rc = system::linkTarget(*target, targetFile); rc != 0) {
    return failed(FailureKind::kCannotCreate, pathText, -1, rc);
  }
  OutputFile temp;
  if (const int rc = temp.createFor(targetFile); rc != 0) {
    return failed(FailureKind::kCannotCreate, pathText, -1, rc);
  }
  if (Status status = keepOwnershipOfOld(temp, pathText); !status.ok()) {
    return status;
  }
  CopyBuffer buffer;
  ProgressCounter progress(reporter);
  progress.begin(layout.dataBytes);
  std::vector<std::optional<system::FileIdentity>> sourceIds(layout.positions.size());
  RebuildJob job{state, pathText, temp.file(), sourceIds, buffer, progress};
  if (Status status = writeArchive(job, layout); !status.ok()) {
    return status;
  }
  identifyDeletedSources(state.table(), sourceIds);
  std::optional<system::FileIdentity> replaced;
  if (system::FileIdentity id; temp.folder().identityOf(temp.finalName(), id) == 0) {
    replaced = id;
  }
  // The open archive may be the file replaced: on systems that cannot
  // replace an open file it is closed for the rename (and opened again if
  // the rename fails).
  const int rc =
      temp.commitReplacing(OutputFile::Durability::kBytesAndName, &state.archiveHandle());
  if (!temp.committed()) {
    return failed(FailureKind::kWriteFailed, pathText, -1, rc);
  }
  state.archiveHandle() = std::move(temp.file());
  adoptNewLayout(state.table(), layout, replaced, sourceIds);
  removeLeftoverTemps(temp.folder(), temp.finalName());
  state.setArchivePath(std::string(pathText));
  progress.end();
  if (rc != 0) {
    // The new archive is in place but the folder could not be synced. The
    // path is the state's own now: `pathText` may have viewed the path it
    // replaced.
    return failed(FailureKind::kNotDurable, state.archivePath(), -1, rc);
  }
  return {};
}

}  // namespace lundrove::engine
