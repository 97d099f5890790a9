// Copying rows out of the table to files on disk.
#include "engine/extraction.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/block_copy.h"
#include "engine/copy_workers.h"
#include "engine/output_file.h"
#include "engine/pak_format.h"
#include "engine/row_source.h"
#include "engine/temp_names.h"
#include "system/file.h"
#include "system/file_title.h"
#include "system/win1252.h"

namespace lundrove::engine {
namespace {

Failure failure(FailureKind kind, std::string_view path, int row, int osError = 0) {
  return Failure{kind, std::string(path), row, osError};
}

// The files an extraction must never write onto: the open archive and the
// source of every live row (and of the row being extracted). Gathered when
// first asked, as only an output that meets an existing file needs them;
// asked from any of the extraction's threads.
class ProtectedFiles {
 public:
  ProtectedFiles(const ArchiveState& state, int alsoRow) : state_(state), alsoRow_(alsoRow) {}

  // True when `id` is the identity of one of the files.
  [[nodiscard]] bool holds(const system::FileIdentity& id) {
    std::call_once(gathered_, [this] { gather(); });
    return std::binary_search(ids_.begin(), ids_.end(), id, less);
  }

 private:
  static bool less(const system::FileIdentity& a, const system::FileIdentity& b) {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  }

  void gather() {
    system::FileIdentity id;
    if (state_.archiveHandle().isOpen() && state_.archiveHandle().identity(id) == 0) {
      ids_.push_back(id);
    }
    const auto rowCount = static_cast<std::size_t>(std::max(state_.table().rowCount(), 0));
    for (std::size_t i = 0; i < rowCount; ++i) {
      const EntryRow& row = state_.table().rows()[i];
      if (row.inUse == 1 || static_cast<int>(i) == alsoRow_) {
        addSource(row);
      }
    }
    std::sort(ids_.begin(), ids_.end(), less);
  }

  void addSource(const EntryRow& row) {
    if (isArchiveRow(row) || rowHasNoData(row)) {
      return;
    }
    const std::optional<std::string> native = system::nativePath(sourceText(row));
    system::FileIdentity id;
    if (native && system::identityOf(*native, id) == 0) {
      ids_.push_back(id);
    }
  }

  const ArchiveState& state_;
  int alsoRow_;
  std::once_flag gathered_;
  std::vector<system::FileIdentity> ids_;
};

// The identities an extraction needs for its list of replaced rows, asked
// only for rows that share their group with others: the file a row wrote,
// and the one it replaced.
struct OutputIdentities {
  std::optional<system::FileIdentity> written;
  std::optional<system::FileIdentity> replaced;
};

// Everything one thread of an extraction works with.
struct ExtractionJob {
  const ArchiveState& state;
  ProtectedFiles& protectedFiles;
  CopyBuffer& buffer;
  CopyProgress& progress;
  int& filesWritten;
};

// Where one output goes: its program path (for failures), the folder that
// holds it, open, and its name there.
struct OutputPlace {
  std::string_view text;
  const system::Folder& folder;
  const std::string& name;
};

// Replaces what stands at the output with the complete `out`: never the
// archive or a source, never a file the user may not write, and the new file
// keeps the permissions of the one it replaces.
std::optional<Failure> replaceExisting(ExtractionJob& job, int index, const OutputPlace& place,
                                       OutputFile& out, OutputIdentities* ids) {
  // What stands there, a link followed; nothing when it is gone meanwhile or
  // is a link that leads nowhere.
  system::FileIdentity standing;
  const bool stands = place.folder.identityOf(place.name, standing) == 0;
  if (stands && job.protectedFiles.holds(standing)) {
    return failure(FailureKind::kOutputIsSource, place.text, index);
  }
  system::Permissions old;
  if (place.folder.regularFilePermissions(place.name, old) == 0) {
    if (!old.ownerMayWrite()) {
      return failure(FailureKind::kReadOnly, place.text, index);
    }
    if (const int rc = givePermissions(out.file(), old); rc != 0) {
      return failure(FailureKind::kWriteFailed, place.text, index, rc);
    }
  }
  if (const int rc = out.commitReplacing(); rc != 0) {
    return failure(FailureKind::kWriteFailed, place.text, index, rc);
  }
  if (ids != nullptr && stands) {
    ids->replaced = standing;
  }
  return std::nullopt;
}

// Copies one row to its output place. Returns the failure, if any; a damaged
// row is written and still reported. `takenAtStart` says that something stood
// at the output when the extraction looked, so that the new file goes
// straight to replacing it; `ids`, when given, receives the identities of
// the files written and replaced.
std::optional<Failure> extractOne(ExtractionJob& job, int index, const OutputPlace& place,
                                  bool takenAtStart = false, OutputIdentities* ids = nullptr) {
  RowSourceFile source;
  if (std::optional<Failure> f = openRowSource(job.state, index, source)) {
    return f;
  }
  // A negative length, or an "@" row's negative position, lies in no file:
  // such a row is written empty and reported short. A row of no bytes needs
  // no position.
  const EntryRow& row = job.state.table().row(index);
  const bool damaged = row.entry.fileLen < 0 ||
                       (isArchiveRow(row) && row.entry.filePos < 0 && row.entry.fileLen > 0);
  const std::uint64_t length = damaged ? 0 : static_cast<std::uint64_t>(row.entry.fileLen);
  OutputFile out;
  if (const int rc = out.create(place.folder, place.name); rc != 0) {
    return failure(FailureKind::kCannotCreate, place.text, index, rc);
  }
  reserveRoom(source, length, out.file());
  const CopyResult copy =
      copyBlocks(*source.file, source.offset, length, out.file(), 0, job.buffer, job.progress);
  if (copy.writeError != 0) {
    return failure(FailureKind::kWriteFailed, place.text, index, copy.writeError);
  }
  if (copy.readError != 0) {
    return failure(FailureKind::kReadFailed, source.path, index, copy.readError);
  }
  system::FileIdentity written;
  const bool identified = ids != nullptr && out.file().identity(written) == 0;
  const int rc = takenAtStart ? EEXIST : out.commitNew();
  if (rc == EEXIST) {
    // Something stands at the output: replaced only now that the new bytes
    // are complete.
    if (std::optional<Failure> f = replaceExisting(job, index, place, out, ids)) {
      return f;
    }
  } else if (rc != 0) {
    return failure(FailureKind::kWriteFailed, place.text, index, rc);
  }
  if (identified) {
    ids->written = written;
  }
  ++job.filesWritten;
  if (damaged || copy.copied < length) {
    return failure(FailureKind::kSourceShort, source.path, index);
  }
  return std::nullopt;
}

// Checks an output path text and gives its file name.
std::optional<Failure> checkOutPath(std::string_view outText, int index, std::string& native) {
  if (outText.size() > kMaxPathLength) {
    return failure(FailureKind::kPathTooLong, outText, index);
  }
  std::optional<std::string> converted = system::nativePath(outText);
  if (!converted) {
    return failure(FailureKind::kNameNotRepresentable, outText, index);
  }
  native = std::move(*converted);
  return std::nullopt;
}

bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20u || byte == 0x7Fu;
  });
}

// The title a row is extracted under, or why it has none.
std::optional<Failure> rowTitle(const EntryRow& row, int index, std::string& title) {
  title = system::fileTitle(entryName(row.entry));
  if (title.empty() || title == "." || title == ".." || hasControlCharacter(title)) {
    return failure(FailureKind::kUnusableTitle, title, index);
  }
  return std::nullopt;
}

// Where one row of an extraction goes: its program path, its file name in
// the system's encoding and its last part, the name inside the folder.
struct PlannedOutput {
  std::string text;
  std::string native;
  std::string name;
};

}  // namespace

ExtractionReport extractRow(ArchiveState& state, int index, std::string_view outPath,
                            ProgressReporter& reporter) {
  ExtractionReport report;
  if (index < 0 || index >= state.table().rowCount()) {
    report.failures.push_back(failure(FailureKind::kNoSuchRow, {}, index));
    return report;
  }
  std::string native;
  if (std::optional<Failure> f = checkOutPath(outPath, index, native)) {
    report.failures.push_back(std::move(*f));
    return report;
  }
  ProtectedFiles protectedFiles(state, index);
  CopyBuffer buffer;
  ProgressCounter progress(reporter);
  progress.begin(static_cast<std::uint64_t>(std::max(state.table().row(index).entry.fileLen, 0)));
  ExtractionJob job{state, protectedFiles, buffer, progress, report.filesWritten};
  std::optional<Failure> f;
  system::Folder folder;
  const std::string name = lastPartOf(native);
  if (const int rc = folder.open(folderOf(native)); rc != 0) {
    f = failure(FailureKind::kCannotCreate, outPath, index, rc);
  } else if (name.empty() || name == "." || name == "..") {
    f = failure(FailureKind::kCannotCreate, outPath, index, EISDIR);
  } else {
    f = extractOne(job, index, OutputPlace{outPath, folder, name});
  }
  if (f) {
    report.failures.push_back(std::move(*f));
  }
  progress.end();
  return report;
}

ExtractionReport extractAll(ArchiveState& state, std::string_view folder,
                            ProgressReporter& reporter) {
  ExtractionReport report;
  std::string folderText(folder);
  if (!folderText.empty() && system::lastPartStart(folderText) != folderText.size()) {
    folderText += system::kPathSeparator;
  }
  std::string folderNative;
  if (std::optional<Failure> f = checkOutPath(folderText, -1, folderNative)) {
    report.failures.push_back(std::move(*f));
    return report;
  }
  // The folder is opened once: every output lands in the folder chosen, even
  // when its path is renamed or replaced by a link while the files are
  // written.
  system::Folder outFolder;
  const int folderError = outFolder.open(folderNative);
  const auto rowCount = static_cast<std::size_t>(std::max(state.table().rowCount(), 0));
  std::uint64_t total = 0;
  std::vector<std::optional<Failure>> failures(rowCount);
  std::vector<std::optional<Replacement>> replacements(rowCount);
  std::vector<PlannedOutput> outputs(rowCount);
  // Rows whose titles may name one file, by their same-file key: they are
  // written one after another on one thread, so that the later one remains.
  std::vector<std::vector<int>> groups;
  std::unordered_map<std::string, std::size_t> groupOfKey;
  std::string title;
  for (std::size_t i = 0; i < rowCount; ++i) {
    const EntryRow& row = state.table().rows()[i];
    if (row.inUse != 1) {
      continue;
    }
    total += static_cast<std::uint64_t>(std::max(row.entry.fileLen, 0));
    const int index = static_cast<int>(i);
    PlannedOutput& out = outputs[i];
    std::optional<Failure>& f = failures[i];
    f = rowTitle(row, index, title);
    out.text = folderText + title;
    if (!f) {
      f = checkOutPath(out.text, index, out.native);
    }
    if (!f && folderError != 0) {
      f = failure(FailureKind::kCannotCreate, out.text, index, folderError);
    }
    if (!f) {
      out.name = lastPartOf(out.native);
      const auto [it, added] = groupOfKey.try_emplace(system::sameFileKey(title), groups.size());
      if (added) {
        groups.emplace_back();
      }
      groups[it->second].push_back(index);
    }
  }
  ProtectedFiles protectedFiles(state, -1);
  std::vector<int> writtenCount(groups.size(), 0);
  // Whether something stood at the output of each group's first row when
  // the extraction started; the later rows of a group follow the first.
  std::vector<char> takenAtStart(groups.size(), 0);
  ProgressCounter progress(reporter);
  progress.begin(total);
  runCopyJobs(
      groups.size(), copyThreadCount(), progress,
      [&](std::size_t g) {
        // Every output is looked at before any is written, on every thread
        // at once. Besides telling which outputs stand already, the look
        // leaves each free name in the system's name cache as free, so that
        // linking the file in later finds it there instead of searching the
        // folder while holding the folder's lock, which every file made in
        // the folder waits for.
        system::Permissions ignored;
        const int rc = outFolder.regularFilePermissions(
            outputs[static_cast<std::size_t>(groups[g].front())].name, ignored);
        takenAtStart[g] = rc == 0 || rc == EINVAL;
      },
      [&](std::size_t g, CopyBuffer& buffer, CopyProgress& rowProgress) {
        ExtractionJob job{state, protectedFiles, buffer, rowProgress, writtenCount[g]};
        const std::vector<int>& rows = groups[g];
        if (rows.size() == 1) {
          const auto i = static_cast<std::size_t>(rows.front());
          const PlannedOutput& out = outputs[i];
          failures[i] = extractOne(job, rows.front(), OutputPlace{out.text, outFolder, out.name},
                                   takenAtStart[g] != 0);
          return;
        }
        // Rows that may name one file: the file each wrote, so that a row
        // replacing one of them is listed with the row it replaced.
        std::vector<std::pair<system::FileIdentity, int>> writtenHere;
        for (const int index : rows) {
          const auto i = static_cast<std::size_t>(index);
          const PlannedOutput& out = outputs[i];
          OutputIdentities ids;
          failures[i] = extractOne(job, index, OutputPlace{out.text, outFolder, out.name},
                                   index == rows.front() && takenAtStart[g] != 0, &ids);
          if (ids.replaced) {
            const auto earlier =
                std::find_if(writtenHere.rbegin(), writtenHere.rend(),
                             [&ids](const auto& w) { return w.first == *ids.replaced; });
            if (earlier != writtenHere.rend()) {
              replacements[i] = Replacement{earlier->second, index, out.text};
            }
          }
          if (ids.written) {
            writtenHere.emplace_back(*ids.written, index);
          }
        }
      });
  progress.end();
  for (std::size_t i = 0; i < rowCount; ++i) {
    if (failures[i]) {
      report.failures.push_back(std::move(*failures[i]));
    }
    if (replacements[i]) {
      report.replaced.push_back(std::move(*replacements[i]));
    }
  }
  for (const int n : writtenCount) {
    report.filesWritten += n;
  }
  return report;
}

}  // namespace lundrove::engine
