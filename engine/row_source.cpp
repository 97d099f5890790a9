// Where a row's bytes are.
#include "engine/row_source.h"

#include <algorithm>
#include <string>

#include "engine/block_copy.h"
#include "system/system_path.h"

namespace lundrove::engine {

std::string_view sourceText(const EntryRow& row) {
  return row.source.text();
}

bool isArchiveRow(const EntryRow& row) {
  return row.source.isArchive();
}

bool rowHasNoData(const EntryRow& row) {
  return row.source.isNone();
}

std::optional<Failure> openRowSource(const ArchiveState& state, int index, RowSourceFile& source) {
  const EntryRow& row = state.table().row(index);
  // Both cases are settled before `source` is written to, so a refused row leaves it as it came.
  if (rowHasNoData(row) || (isArchiveRow(row) && !state.archiveHandle().isOpen())) {
    return Failure{FailureKind::kNoArchiveData, {}, index};
  }
  if (isArchiveRow(row)) {
    source.file = &state.archiveHandle();
    source.path = state.archivePath();
    // `filePos` is signed: converted as it stands, -1 would become an offset of 2^64 - 1.
    source.offset = static_cast<std::uint64_t>(std::max(row.entry.filePos, 0));
    return std::nullopt;
  }
  source.path = sourceText(row);
  const std::optional<std::string> native = system::systemPath(source.path);
  if (!native) {
    return Failure{FailureKind::kNameNotRepresentable, std::string(source.path), index};
  }
  if (const int rc = source.external.openRead(*native, source.identity); rc != 0) {
    return Failure{FailureKind::kCannotOpen, std::string(source.path), index, rc};
  }
  // openRead() has filled in the identity by now; a row with no recorded identity skips the
  // comparison.
  if (const auto& expected = row.source.identity(); expected && source.identity != *expected) {
    source.external.close();
    return Failure{FailureKind::kSourceReplaced, std::string(source.path), index};
  }
  // `offset` is not set here, so a fresh `source` reads from the file's first byte.
  source.file = &source.external;
  return std::nullopt;
}

void reserveRoom(const RowSourceFile& source, std::uint64_t length, system::File& out) {
  std::uint64_t sourceSize = 0;
  // The length test spares short rows the size query. The offset is compared before the unsigned
  // subtraction: size 100 with offset 150 would wrap to a huge remainder.
  if (length >= kKernelCopyStep && source.file->size(sourceSize) == 0 &&
      sourceSize >= source.offset && sourceSize - source.offset >= length) {
    (void)out.reserve(length);
  }
}

}  // namespace lundrove::engine
