// One row of an extraction: copied to its output, then named, replacing
// what stands there only when that may be replaced.
#include "engine/row_extraction.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "engine/output_file.h"
#include "engine/pak_format.h"
#include "engine/replacement_batch.h"
#include "engine/row_source.h"
#include "system/system_path.h"

namespace lundrove::engine {
namespace {

bool less(const system::FileIdentity& a, const system::FileIdentity& b) {
  return a.device != b.device ? a.device < b.device : a.inode < b.inode;
}

Failure failure(FailureKind kind, std::string path, int row, int osError = 0) {
  return Failure{kind, std::move(path), row, osError};
}

// The folder part of a relative output path, its last "/" included.
std::string_view folderPart(std::string_view relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash + 1);
}

// The row of this run that wrote what stands at the planned output, if any:
// one that wrote this very path, or, in the same folder, one whose name the
// volume takes for this one (names differing in case on FAT or Windows). The
// folder lists one file under one spelling: two files only when it lists
// both names. A file's identity would not tell: FUSE volumes give one file
// a new one for each spelling.
std::optional<int> earlierWriter(const OutputGroup& group, const PlannedOutput& planned) {
  const std::vector<OutputGroup::Written>& written = group.written;
  for (auto it = written.rbegin(); it != written.rend(); ++it) {
    if (it->path == planned.relative) {
      return it->row;
    }
  }
  const std::string_view folder = folderPart(planned.relative);
  const auto sameFolder = std::find_if(written.rbegin(), written.rend(), [folder](const auto& w) {
    return folderPart(w.path) == folder;
  });
  if (sameFolder == written.rend()) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  if (planned.folder->names(names) != 0) {
    return std::nullopt;
  }
  const auto listed = [&names](std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const std::string_view earlierName =
      std::string_view(sameFolder->path).substr(folderPart(sameFolder->path).size());
  if (listed(planned.file) && listed(earlierName)) {
    return std::nullopt;
  }
  return sameFolder->row;
}

// The one look at what stands at an output, before the complete `out`
// replaces it: the open archive or a source (through a link too), a file
// its owner may not write and, with keepOld, an old file are left alone;
// a file that is replaced passes its permissions on. A folder there makes
// the rename fail, and is reported then. The output goes on to wait in the
// context's ReplacementBatch.
std::optional<Failure> replaceStanding(const ExtractionContext& context, OutputGroup& group,
                                       const PlannedOutput& planned,
                                       std::unique_ptr<OutputFile> out) {
  const system::Folder& folder = *planned.folder;
  const int index = planned.index;
  const auto shown = [&] { return shownPath(context.options, planned.relative); };
  system::Permissions permissions;
  const int rc = folder.regularFilePermissions(planned.file, permissions);
  if (rc != 0 && rc != ENOENT && rc != EINVAL) {
    return failure(FailureKind::kCannotCreate, shown(), index, rc);
  }
  system::FileIdentity standing;
  if (folder.identityOf(planned.file, standing) == 0 && context.protectedFiles.holds(standing)) {
    return failure(FailureKind::kOutputIsSource, shown(), index);
  }
  if (rc == 0 && !permissions.ownerMayWrite()) {
    return failure(FailureKind::kReadOnly, shown(), index);
  }
  std::optional<Replacement> replacing;
  if (const std::optional<int> earlier = earlierWriter(group, planned)) {
    replacing = Replacement{*earlier, index, shown()};
  } else if (context.options.keepOld) {
    return failure(FailureKind::kCannotCreate, shown(), index, EEXIST);
  }
  if (rc == 0) {
    if (const int given = givePermissions(out->file(), permissions); given != 0) {
      return failure(FailureKind::kWriteFailed, shown(), index, given);
    }
  }
  if (const int staged = out->stageReplacing(); staged != 0) {
    return failure(FailureKind::kWriteFailed, shown(), index, staged);
  }
  context.replacements.add({std::move(out), &group, planned.position, index, planned.relative,
                            shown(), std::move(replacing)});
  return std::nullopt;
}

// With keepOld, an old file at the output is kept without copying the row.
bool keptOld(const ExtractionContext& context, const OutputGroup& group,
             const PlannedOutput& planned) {
  if (!context.options.keepOld) {
    return false;
  }
  system::Permissions ignored;
  return planned.folder->regularFilePermissions(planned.file, ignored) != ENOENT &&
         !earlierWriter(group, planned);
}

}  // namespace

bool ProtectedFiles::holds(const system::FileIdentity& id) {
  std::call_once(gathered_, [this] { gather(); });
  return std::binary_search(ids_.begin(), ids_.end(), id, less);
}

void ProtectedFiles::gather() {
  system::FileIdentity id;
  if (state_.archiveHandle().isOpen() && state_.archiveHandle().identity(id) == 0) {
    ids_.push_back(id);
  }
  const auto rowCount = static_cast<std::size_t>(std::max(state_.table().rowCount(), 0));
  for (std::size_t i = 0; i < rowCount; ++i) {
    if (state_.table().rows()[i].inUse == 1) {
      addSource(state_.table().rows()[i]);
    }
  }
  for (const int index : rows_) {
    if (index >= 0 && index < state_.table().rowCount() && state_.table().row(index).inUse != 1) {
      addSource(state_.table().row(index));
    }
  }
  std::sort(ids_.begin(), ids_.end(), less);
}

void ProtectedFiles::addSource(const EntryRow& row) {
  if (isArchiveRow(row) || rowHasNoData(row)) {
    return;
  }
  const std::optional<std::string> native = system::systemPath(sourceText(row));
  system::FileIdentity id;
  if (native && system::identityOf(*native, id) == 0) {
    ids_.push_back(id);
  }
}

std::string shownPath(const ExtractionOptions& options, const std::string& relative) {
  return options.shownFolder + relative;
}

std::optional<Failure> extractPlannedRow(const ExtractionContext& context, OutputGroup& group,
                                         const PlannedOutput& planned, CopyBuffer& buffer,
                                         CopyProgress& progress) {
  const int index = planned.index;
  // An earlier row of the group still waiting to replace its output is put
  // in place first, so that this row meets it as it would one row at a time.
  context.replacements.settleGroupOf(group);
  if (keptOld(context, group, planned)) {
    return failure(FailureKind::kCannotCreate, shownPath(context.options, planned.relative), index,
                   EEXIST);
  }
  RowSourceFile source;
  if (std::optional<Failure> f = openRowSource(context.state, index, source)) {
    return f;
  }
  // A negative length, or an "@" row's negative position, lies in no file:
  // such a row is written empty and reported short. A row of no bytes needs
  // no position.
  const EntryRow& row = context.state.table().row(index);
  const bool damaged = row.entry.fileLen < 0 ||
                       (isArchiveRow(row) && row.entry.filePos < 0 && row.entry.fileLen > 0);
  const std::uint64_t length = damaged ? 0 : static_cast<std::uint64_t>(row.entry.fileLen);
  // An output that will replace a file is written under its temporary name
  // from the start, which saves naming it after.
  auto out = std::make_unique<OutputFile>();
  const OutputFile::Naming naming = planned.takenAtStart
                                        ? OutputFile::Naming::kTemporaryName
                                        : OutputFile::Naming::kUnnamedWhereSupported;
  if (const int rc = out->create(*planned.folder, planned.file, naming); rc != 0) {
    return failure(FailureKind::kCannotCreate, shownPath(context.options, planned.relative), index,
                   rc);
  }
  reserveRoom(source, length, out->file());
  const CopyResult copy =
      copyBlocks(*source.file, source.offset, length, out->file(), 0, buffer, progress);
  if (copy.writeError != 0) {
    return failure(FailureKind::kWriteFailed, shownPath(context.options, planned.relative), index,
                   copy.writeError);
  }
  if (copy.readError != 0) {
    return failure(FailureKind::kReadFailed, std::string(source.path), index, copy.readError);
  }
  // Something stood at the output at the first look: the new file goes
  // straight to replacing it.
  const int rc = planned.takenAtStart ? EEXIST : out->commitNew();
  if (rc == EEXIST) {
    if (std::optional<Failure> f = replaceStanding(context, group, planned, std::move(out))) {
      return f;
    }
  } else if (rc != 0) {
    return failure(FailureKind::kWriteFailed, shownPath(context.options, planned.relative), index,
                   rc);
  } else {
    ++group.filesWritten;
    group.written.push_back({index, planned.relative});
  }
  if (damaged || copy.copied < length) {
    return failure(FailureKind::kSourceShort, std::string(source.path), index);
  }
  return std::nullopt;
}

}  // namespace lundrove::engine
