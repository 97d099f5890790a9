// Edits of the entry table: reset, add, delete, clear.
#include "engine/entry_edits.h"

#include <algorithm>
#include <optional>
#include <string>

#include "system/file.h"
#include "system/system_path.h"

namespace lundrove::engine {
namespace {

Status failure(FailureKind kind, std::string_view path, int osError = 0) {
  return Status(Failure{kind, std::string(path), -1, osError});
}

// Measures the file at `native`; only a regular file is measured, and only
// the `expected` one when it is given.
Status measureFile(const std::string& native, std::string_view path,
                   const std::optional<system::FileIdentity>& expected, std::uint64_t& size) {
  // Without an expected identity the path alone is measured. With one, size and identity come from
  // the same open file, so a file swapped in between cannot lend its size to the expected one.
  if (!expected) {
    if (const int rc = system::regularFileSize(native, size); rc != 0) {
      return failure(FailureKind::kCannotOpen, path, rc);
    }
    return {};
  }
  system::File file;
  system::FileIdentity identity;
  int rc = file.openRead(native, identity);
  // Asks for the size only once the open succeeded, so the first error is the one reported.
  rc = rc != 0 ? rc : file.size(size);
  if (rc != 0) {
    return failure(FailureKind::kCannotOpen, path, rc);
  }
  return identity == *expected ? Status() : failure(FailureKind::kSourceReplaced, path);
}

// `path` made absolute, so that no stored source can be taken for the
// archive marker.
Status absoluteSystemPath(std::string_view path, std::string& out) {
  const std::optional<std::string> native = system::systemPath(path);
  if (!native) {
    return failure(FailureKind::kNameNotRepresentable, path);
  }
  if (const int rc = system::absolutePath(*native, out); rc != 0) {
    return failure(FailureKind::kCannotOpen, path, rc);
  }
  return {};
}

void storeName(PakDirEntry& entry, std::string_view title) {
  // The zero fill pads a short title with NULs; a title of 56 bytes or more fills the field and
  // leaves no NUL in it.
  entry.name.fill('\0');
  const std::size_t stored = std::min(title.size(), kNameSize);
  std::copy_n(title.begin(), stored, entry.name.begin());
}

}  // namespace

void resetArchive(ArchiveState& state) {
  state.reset();
}

// Every check comes before the append, the only step that changes the table, so a refused file
// leaves it as it was.
AddResult addExternalFile(ArchiveState& state, std::string_view path, std::string_view title,
                          const std::optional<system::FileIdentity>& expected) {
  EntryTable& table = state.table();
  if (table.full()) {
    return {failure(FailureKind::kTableFull, path)};
  }
  std::string absolute;
  if (Status made = absoluteSystemPath(path, absolute); !made.ok()) {
    return {made};
  }
  // From here on failures and the stored source name the absolute path; `path` now views
  // `absolute`, which must stay unchanged while it is in use.
  path = absolute;
  std::uint64_t size = 0;
  if (Status measured = measureFile(absolute, path, expected, size); !measured.ok()) {
    return {measured};
  }
  // The largest size let through is 2147483647, so the cast to a signed 32-bit length below cannot
  // overflow.
  if (size >= kMaxExternalFileSize) {
    return {failure(FailureKind::kFileTooLarge, path)};
  }

  PakDirEntry entry;
  storeName(entry, title);
  entry.fileLen = static_cast<std::int32_t>(size);
  return {Status(), table.append(entry, EntrySource::file(std::string(path), expected))};
}

bool deleteRow(ArchiveState& state, int index) {
  return state.table().markDeleted(index);
}

// Unlike resetArchive, keeps the header read from the archive and the room the rows took.
void clearAll(ArchiveState& state) {
  state.table().clear();
}

}  // namespace lundrove::engine
