// Extracting rows into a tree of folders below one chosen folder.
#include "engine/tree_extraction.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20u || byte == 0x7Fu;
}

// "C:" at the start: a drive on the systems that have them.
bool startsWithDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// Windows reads names its own way: the checks of windowsNameProblem and
// case-blind folders.
#ifdef _WIN32
constexpr bool kWindowsNames = true;
#else
constexpr bool kWindowsNames = false;
#endif

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The device names of Windows, in lower case; "¹²³" are the superscript
// digits it also takes after COM and LPT.
bool isDeviceName(std::string_view base) {
  std::string lower;
  for (const char c : base) {
    lower.push_back(asciiLower(c));
  }
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"}) {
    if (lower == device) {
      return true;
    }
  }
  if (!lower.starts_with("com") && !lower.starts_with("lpt")) {
    return false;
  }
  const std::string_view digit = std::string_view(lower).substr(3);
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" ||
         digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

std::string joined(const TreePath& path) {
  std::string text;
  for (const std::string& folder : path.folders) {
    text += folder;
    text += '/';
  }
  return text + path.file;
}

// True when anything, a link or a folder included, stands at `name`.
bool standsAt(const system::Folder& folder, const std::string& name) {
  system::Permissions ignored;
  return folder.regularFilePermissions(name, ignored) != ENOENT;
}

// The most folders one batch of rows holds open: every folder a batch's
// rows go to stays open while its copies run.
constexpr std::size_t kMaxOpenFolders = 256;

// The folders of one batch of rows, made and opened on the calling thread
// in row order, each walked from the root once.
class BatchFolders {
 public:
  explicit BatchFolders(const system::Folder& root) : root_(root) {}

  [[nodiscard]] bool holds(const std::vector<std::string>& parts) const {
    return parts.empty() || open_.contains(parts);
  }
  [[nodiscard]] std::size_t size() const { return open_.size(); }
  void clear() { open_.clear(); }

  // The open folder for `parts` below the root, made as needed; on failure
  // `failedAt` is the relative folder that could not be opened or made.
  [[nodiscard]] int reach(const std::vector<std::string>& parts, const system::Folder*& out,
                          std::string& failedAt) {
    if (parts.empty()) {
      out = &root_;
      return 0;
    }
    if (const auto found = open_.find(parts); found != open_.end()) {
      out = &found->second;
      return 0;
    }
    system::Folder current;
    const system::Folder* parent = &root_;
    failedAt.clear();
    for (const std::string& part : parts) {
      failedAt += failedAt.empty() ? part : "/" + part;
      system::Folder child;
      if (const int rc = child.openInside(*parent, part); rc != 0) {
        return rc;
      }
      current = std::move(child);
      parent = &current;
    }
    out = &open_.emplace(parts, std::move(current)).first->second;
    return 0;
  }

 private:
  const system::Folder& root_;
  std::map<std::vector<std::string>, system::Folder> open_;
};

// The rows of a run whose outputs may be one file: they are written one
// after another in row order, on one thread, so that each meets what the
// earlier ones left exactly as it would one row at a time.
struct OutputGroup {
  // Output path, letters folded to lower case -> row that wrote it. Where
  // names that differ only in case give one file (FAT), what stands at a
  // later output is still known as this run's; a file's identity would not
  // tell, FUSE volumes give one file new ones.
  std::map<std::string, int> written;
  int filesWritten = 0;
};

// One row as the calling thread planned it: where its output goes.
struct PlannedRow {
  std::size_t position = 0;  // in the rows asked for
  int index = -1;
  std::string file;      // the output's name in its folder
  std::string relative;  // the output, relative to the root
  const system::Folder* folder = nullptr;
};

// What the threads of a run share.
struct RunContext {
  const ArchiveState& state;
  const TreeExtractionOptions& options;
  std::optional<system::FileIdentity> archive;
};

// What one row's copy works with: its group, its thread's buffer and
// progress, and where it tells that it met an earlier row's output.
struct TreeJob {
  const RunContext& run;
  OutputGroup& group;
  CopyBuffer& buffer;
  CopyProgress& progress;
  std::optional<SameOutput>& sameOutput;
};

// The key of an output path: ASCII letters in lower case, and on Windows,
// which folds the accented letters too, the path's Windows-1252 letters.
std::string folded(std::string path) {
  if (kWindowsNames) {
    if (const std::optional<std::string> win1252 = system::utf8ToWin1252(path)) {
      return system::win1252Lower(*win1252);
    }
  }
  for (char& c : path) {
    c = asciiLower(c);
  }
  return path;
}

// The row of this run that wrote what stands at `relative`, if any.
std::optional<int> earlierWriter(const TreeJob& job, const std::string& relative) {
  const std::map<std::string, int>& written = job.group.written;
  if (const auto found = written.find(folded(relative)); found != written.end()) {
    return found->second;
  }
  return std::nullopt;
}

// Decides about what stands at the output before it is replaced: the open
// archive (through a link too) and a read-only file are left alone; a file
// that is replaced passes its permissions on to the new one (`keep`). A
// folder there makes the rename fail, and is reported then.
std::optional<Failure> checkStanding(TreeJob& job, const system::Folder& folder,
                                     const std::string& name, const std::string& relative,
                                     int index, std::optional<system::Permissions>& keep) {
  system::Permissions permissions;
  const int rc = folder.regularFilePermissions(name, permissions);
  if (rc != 0 && rc != ENOENT && rc != EINVAL) {
    return failure(FailureKind::kCannotCreate, relative, index, rc);
  }
  system::FileIdentity standing;
  if (job.run.archive && folder.identityOf(name, standing) == 0 && standing == *job.run.archive) {
    return failure(FailureKind::kOutputIsSource, relative, index);
  }
  if (rc == 0 && !permissions.ownerMayWrite()) {
    return failure(FailureKind::kReadOnly, relative, index);
  }
  if (const std::optional<int> earlier = earlierWriter(job, relative)) {
    job.sameOutput = SameOutput{*earlier, index, relative};
  } else if (job.run.options.keepOld) {
    return failure(FailureKind::kCannotCreate, relative, index, EEXIST);
  }
  if (rc == 0) {
    keep = permissions;
  }
  return std::nullopt;
}

std::optional<Failure> extractOneRow(TreeJob& job, const PlannedRow& planned) {
  const int index = planned.index;
  const std::string& relative = planned.relative;
  const system::Folder& folder = *planned.folder;
  if (job.run.options.keepOld && standsAt(folder, planned.file) && !earlierWriter(job, relative)) {
    return failure(FailureKind::kCannotCreate, relative, index, EEXIST);
  }
  RowSourceFile source;
  if (std::optional<Failure> f = openRowSource(job.run.state, index, source)) {
    return f;
  }
  // A negative length, or data at a negative position, lie in no file: such
  // a row is written empty and reported short. A row of no bytes needs none.
  const EntryRow& row = job.run.state.table().row(index);
  const bool damaged = row.entry.fileLen < 0 ||
                       (isArchiveRow(row) && row.entry.filePos < 0 && row.entry.fileLen > 0);
  const std::uint64_t length = damaged ? 0 : static_cast<std::uint64_t>(row.entry.fileLen);
  OutputFile out;
  if (const int rc = out.create(folder, planned.file); rc != 0) {
    return failure(FailureKind::kCannotCreate, relative, index, rc);
  }
  reserveRoom(source, length, out.file());
  const CopyResult copy =
      copyBlocks(*source.file, source.offset, length, out.file(), 0, job.buffer, job.progress);
  if (copy.writeError != 0) {
    return failure(FailureKind::kWriteFailed, relative, index, copy.writeError);
  }
  if (copy.readError != 0) {
    return failure(FailureKind::kReadFailed, source.path, index, copy.readError);
  }
  int rc = out.commitNew();
  if (rc == EEXIST) {
    std::optional<system::Permissions> keep;
    if (std::optional<Failure> f =
            checkStanding(job, folder, planned.file, relative, index, keep)) {
      return f;
    }
    rc = keep ? givePermissions(out.file(), *keep) : 0;
    if (rc == 0) {
      rc = out.commitReplacing();
    }
  }
  if (rc != 0) {
    return failure(FailureKind::kWriteFailed, relative, index, rc);
  }
  ++job.group.filesWritten;
  job.group.written[folded(relative)] = index;
  if (damaged || copy.copied < length) {
    return failure(FailureKind::kSourceShort, source.path, index);
  }
  return std::nullopt;
}

// The key of one part of an output path under which every name a file
// system may take for the same file meets (case and trailing dots and
// spaces ignored, the accented letters of Windows-1252 included), so that
// rows whose outputs may be one file are found whatever the volume.
std::string partKey(const std::string& part) {
  // Every part comes from a Windows-1252 name, so it converts back; were it
  // not to, its bytes still make a key that only ever groups more rows.
  const std::optional<std::string> win1252 = system::utf8ToWin1252(part);
  return system::sameFileKey(win1252 ? *win1252 : part);
}

// A run of rows: planned in row order on the calling thread, batch after
// batch; within a batch the groups of rows are spread over the threads.
class TreeRun {
 public:
  TreeRun(const RunContext& context, const system::Folder& root, ProgressCounter& progress,
          std::size_t rowCount)
      : context_(context),
        folders_(root),
        progress_(progress),
        threads_(context.options.threads != 0 ? context.options.threads : copyThreadCount()),
        failures_(rowCount),
        sameOutputs_(rowCount) {}

  // Plans the row at `position`, after running the batch so far where the
  // row must see its outputs in place: a folder of the row may be the output
  // of a row of the batch, which comes first.
  void add(std::size_t position, int index) {
    const EntryRow& row = context_.state.table().row(index);
    TreePath path;
    if (const std::optional<FailureKind> kind =
            treePathOf(entryName(row.entry), context_.options.flat, path)) {
      failures_[position] = failure(*kind, entryName(row.entry), index);
      return;
    }
    std::string key;
    bool mustWait = folders_.size() >= kMaxOpenFolders && !folders_.holds(path.folders);
    for (const std::string& part : path.folders) {
      key += partKey(part);
      mustWait = mustWait || batchOutputs_.contains(key);
      key += '/';
    }
    key += partKey(path.file);
    if (mustWait && !jobs_.empty()) {
      runBatch();
    }
    std::string relative = joined(path);
    PlannedRow planned{position, index, std::move(path.file), std::move(relative), nullptr};
    std::string failedAt;
    if (const int rc = folders_.reach(path.folders, planned.folder, failedAt); rc != 0) {
      failures_[position] = failure(FailureKind::kCannotCreate, failedAt, index, rc);
      return;
    }
    batchOutputs_.insert(key);
    const auto [job, added] = jobOfGroup_.try_emplace(key, jobs_.size());
    if (added) {
      jobs_.push_back(BatchJob{&groups_[key], {}});
    }
    jobs_[job->second].rows.push_back(std::move(planned));
  }

  void fail(std::size_t position, Failure f) { failures_[position] = std::move(f); }

  // Runs what is left, then gathers the report in row order.
  void finish(TreeExtractionReport& report) {
    runBatch();
    for (std::size_t i = 0; i < failures_.size(); ++i) {
      if (failures_[i]) {
        report.failures.push_back(std::move(*failures_[i]));
      }
      if (sameOutputs_[i]) {
        report.sameOutputs.push_back(std::move(*sameOutputs_[i]));
      }
    }
    for (const auto& [key, group] : groups_) {
      report.filesWritten += group.filesWritten;
    }
  }

 private:
  struct BatchJob {
    OutputGroup* group;
    std::vector<PlannedRow> rows;
  };

  void runBatch() {
    runCopyJobs(
        jobs_.size(), threads_, progress_,
        [this](std::size_t j) {
          // Every output of the batch is looked at before any is written, on
          // every thread at once: the look leaves each free name in the
          // system's name cache as free, so that linking the file in later
          // finds it there instead of searching the folder while holding the
          // folder's lock, which every file made in the folder waits for
          // (8000 files of 4 KiB: a tenth less processor time).
          const PlannedRow& first = jobs_[j].rows.front();
          (void)standsAt(*first.folder, first.file);
        },
        [this](std::size_t j, CopyBuffer& buffer, CopyProgress& progress) {
          const BatchJob& batchJob = jobs_[j];
          for (const PlannedRow& planned : batchJob.rows) {
            TreeJob job{context_, *batchJob.group, buffer, progress,
                        sameOutputs_[planned.position]};
            failures_[planned.position] = extractOneRow(job, planned);
          }
        });
    jobs_.clear();
    jobOfGroup_.clear();
    batchOutputs_.clear();
    folders_.clear();
  }

  const RunContext& context_;
  BatchFolders folders_;
  ProgressCounter& progress_;
  unsigned threads_;
  std::vector<std::optional<Failure>> failures_;
  std::vector<std::optional<SameOutput>> sameOutputs_;
  // Every group of the run, by key; a group's rows may fall in several
  // batches.
  std::unordered_map<std::string, OutputGroup> groups_;
  std::vector<BatchJob> jobs_;
  std::unordered_map<std::string, std::size_t> jobOfGroup_;
  std::unordered_set<std::string> batchOutputs_;  // the keys of the batch's outputs
};

}  // namespace

WindowsNameProblem windowsNameProblem(std::string_view part) {
  if (part.find_first_of("<>:\"|?*") != std::string_view::npos) {
    return WindowsNameProblem::kReservedCharacter;
  }
  if (!part.empty() && (part.back() == '.' || part.back() == ' ') && part != "." && part != "..") {
    return WindowsNameProblem::kTrailingDotOrSpace;
  }
  // A device whatever follows its name after a dot ("nul.txt"), spaces
  // before the dot included.
  std::string_view base = part.substr(0, part.find('.'));
  while (!base.empty() && base.back() == ' ') {
    base.remove_suffix(1);
  }
  return isDeviceName(base) ? WindowsNameProblem::kDeviceName : WindowsNameProblem::kNone;
}

std::optional<FailureKind> treePathOf(std::string_view name, bool flat, TreePath& out) {
  out = TreePath{};
  const std::optional<std::string> utf8 = system::win1252ToUtf8(name);
  if (!utf8) {
    return FailureKind::kNameNotRepresentable;
  }
  if (name.empty() || isSeparator(name.front()) || isSeparator(name.back()) ||
      startsWithDrive(name) || std::any_of(name.begin(), name.end(), isControl)) {
    return FailureKind::kUnusableTitle;
  }
  const auto unusableOnWindows = [](std::string_view part) {
    return kWindowsNames && windowsNameProblem(part) != WindowsNameProblem::kNone;
  };
  if (flat) {
    out.file = *system::win1252ToUtf8(system::fileTitle(name));
    return out.file == "." || out.file == ".." || unusableOnWindows(out.file)
               ? std::optional(FailureKind::kUnusableTitle)
               : std::nullopt;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= utf8->size()) {
    std::size_t end = start;
    while (end < utf8->size() && !isSeparator((*utf8)[end])) {
      ++end;
    }
    const std::string part = utf8->substr(start, end - start);
    if (part == ".." || unusableOnWindows(part)) {
      return FailureKind::kUnusableTitle;
    }
    if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  if (parts.empty()) {
    return FailureKind::kUnusableTitle;
  }
  out.file = std::move(parts.back());
  parts.pop_back();
  out.folders = std::move(parts);
  return std::nullopt;
}

TreeExtractionReport extractTree(ArchiveState& state, const std::string& folder,
                                 const std::vector<int>& rows, const TreeExtractionOptions& options,
                                 ProgressReporter& reporter) {
  TreeExtractionReport report;
  system::Folder root;
  if (const int rc = root.open(folder); rc != 0) {
    report.failures.push_back(failure(FailureKind::kCannotCreate, folder, -1, rc));
    return report;
  }
  std::uint64_t total = 0;
  for (const int index : rows) {
    if (index >= 0 && index < state.table().rowCount()) {
      total += static_cast<std::uint64_t>(std::max(state.table().row(index).entry.fileLen, 0));
    }
  }
  ProgressCounter progress(reporter);
  progress.begin(total);
  RunContext context{state, options, std::nullopt};
  system::FileIdentity archiveId;
  if (state.archiveHandle().isOpen() && state.archiveHandle().identity(archiveId) == 0) {
    context.archive = archiveId;
  }
  TreeRun run(context, root, progress, rows.size());
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const int index = rows[position];
    if (index < 0 || index >= state.table().rowCount()) {
      run.fail(position, failure(FailureKind::kNoSuchRow, {}, index));
    } else {
      run.add(position, index);
    }
  }
  run.finish(report);
  progress.end();
  return report;
}

}  // namespace lundrove::engine
