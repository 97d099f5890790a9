// Recognising an archive and loading its directory into the entry table.
#include "engine/archive_reader.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "system/file.h"
#include "system/system_path.h"

namespace lundrove::engine {
namespace {

Status failure(FailureKind kind, std::string_view path, int osError = 0) {
  return Status(Failure{kind, std::string(path), -1, osError});
}

// The part of the directory that lies inside the file: its byte offset and
// how many bytes of it the file holds.
struct DirectorySpan {
  std::uint64_t offset = 0;
  std::size_t bytes = 0;
};

// A negative offset, or one at or past the end of the file, gives an empty span. Otherwise the
// length is cut at the end of the file: 3 records at offset 1000 want 192 bytes, but a file of
// 1100 bytes yields 100.
DirectorySpan directoryInside(const PakHeader& header, std::uint32_t records,
                              std::uint64_t fileSize) {
  if (header.dirOffset < 0) {
    return {};
  }
  const auto offset = static_cast<std::uint64_t>(header.dirOffset);
  if (offset >= fileSize) {
    return {};
  }
  const std::uint64_t wanted = std::uint64_t{records} * kDirEntrySize;
  return {offset, static_cast<std::size_t>(std::min(wanted, fileSize - offset))};
}

}  // namespace

bool rowDataInside(const PakDirEntry& entry, std::uint64_t fileSize) {
  // Tested before the signs, so an empty record passes even with a negative position.
  if (entry.fileLen == 0) {
    return true;  // no bytes, so none outside the file
  }
  if (entry.filePos < 0 || entry.fileLen < 0) {
    return false;
  }
  // Neither field is negative here, so the casts keep their values, and the sum is taken in 64
  // bits.
  const auto end =
      static_cast<std::uint64_t>(entry.filePos) + static_cast<std::uint64_t>(entry.fileLen);
  return end <= fileSize;
}

Status checkArchive(ArchiveState& state, std::string_view path) {
  const std::optional<std::string> native = system::systemPath(path);
  if (!native) {
    return failure(FailureKind::kNameNotRepresentable, path);
  }
  system::File file;
  if (const int rc = file.openRead(*native); rc != 0) {
    return failure(FailureKind::kCannotOpen, path, rc);
  }
  HeaderBytes bytes{};  // a short file leaves the missing bytes zero
  const system::IoResult read = file.readAt(0, bytes);
  if (read.osError != 0) {
    return failure(FailureKind::kReadFailed, path, read.osError);
  }
  const PakHeader header = decodeHeader(bytes);
  // The count is checked too, so that the magic is judged only on bytes really read. A file that
  // holds the magic but ends before the header does still passes.
  if (read.bytes < kPakMagic.size() || !hasPakMagic(header.magic)) {
    return failure(FailureKind::kNotAnArchive, path);
  }
  // The state is first touched here, after every check, which is why a failure leaves it as it
  // was.
  state.openArchive(std::move(file), header);
  return {};
}

LoadResult loadDirectory(ArchiveState& state, int mostRows, MissingRecords missing) {
  const system::File& archive = state.archiveHandle();
  if (!archive.isOpen()) {
    return {failure(FailureKind::kReadFailed, state.archivePath(), EBADF), 0};
  }
  std::uint64_t fileSize = 0;
  if (const int rc = archive.size(fileSize); rc != 0) {
    return {failure(FailureKind::kReadFailed, state.archivePath(), rc), 0};
  }
  const std::uint32_t records = recordCount(state.readHeader().dirLength);
  // The clamp turns a negative mostRows into 0; cast directly, it would become a huge limit.
  if (records > static_cast<std::uint32_t>(std::clamp(mostRows, 0, kMaxTableRows))) {
    return {failure(FailureKind::kTooManyRows, state.archivePath()), 0};
  }

  // The whole directory in one read, before anything is changed.
  const DirectorySpan inside = directoryInside(state.readHeader(), records, fileSize);
  // Sized by what the file holds, not by what the header announces, so a false record count cannot
  // force a large allocation.
  std::vector<std::byte> directory(inside.bytes);
  const system::IoResult read = archive.readAt(inside.offset, directory);
  if (read.osError != 0) {
    return {failure(FailureKind::kReadFailed, state.archivePath(), read.osError), 0};
  }
  // The division drops a record cut by the end of the file: 100 bytes give one whole record, and
  // the other 36 are ignored. With 3 records announced, kEmptyRows then loads 3 rows, two of them
  // empty and damaged, while kLeftOut loads one.
  const std::size_t wholeRecords = read.bytes / kDirEntrySize;

  const std::size_t loaded =
      missing == MissingRecords::kLeftOut ? std::min<std::size_t>(records, wholeRecords) : records;
  const auto rowCount = static_cast<int>(loaded);
  EntryTable& table = state.table();
  // Cleared only once no failure return is left, so a refused or failed load keeps the rows the
  // table had.
  table.clear();
  table.reserve(loaded);
  int damaged = 0;
  for (int i = 0; i < rowCount; ++i) {
    const auto index = static_cast<std::size_t>(i);
    PakDirEntry entry;  // a record the file lacks stays empty
    if (index < wholeRecords) {
      entry = decodeDirEntry(std::span<const std::byte, kDirEntrySize>(
          directory.data() + index * kDirEntrySize, kDirEntrySize));
      if (!rowDataInside(entry, fileSize)) {
        ++damaged;
      }
    } else {
      // Reached only with kEmptyRows, since kLeftOut ends the loop at wholeRecords.
      ++damaged;
    }
    (void)table.append(entry, EntrySource::archive());
  }
  return {Status(), rowCount, damaged};
}

}  // namespace lundrove::engine
