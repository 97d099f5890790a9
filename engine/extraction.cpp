// The one extraction: rows planned in row order, copied on several threads.
#include "engine/extraction.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/copy_workers.h"
#include "engine/pak_format.h"
#include "engine/replacement_batch.h"
#include "engine/row_extraction.h"
#include "engine/temp_names.h"
#include "system/file.h"
#include "system/file_title.h"
#include "system/system_path.h"
#include "system/win1252.h"

namespace lundrove::engine {
namespace {

Failure failure(FailureKind kind, std::string path, int row, int osError = 0) {
  return Failure{kind, std::move(path), row, osError};
}

std::string joined(const OutputPath& path) {
  std::string text;
  for (const std::string& folder : path.folders) {
    text += folder;
    text += '/';
  }
  return text + path.file;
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

// An extraction's rows: planned in row order on the calling thread, batch
// after batch; within a batch the groups of rows are spread over the
// threads.
class ExtractionRun {
 public:
  ExtractionRun(const ExtractionContext& context, const system::Folder& root,
                ProgressCounter& progress, std::size_t rowCount)
      : context_(context),
        folders_(root),
        progress_(progress),
        threads_(context.options.threads),
        failures_(rowCount),
        replaced_(rowCount),
        unusable_(rowCount) {}

  // Plans the row at `position`, after running the batch so far where the
  // row must see its outputs in place: a folder of the row may be the output
  // of a row of the batch, which comes first.
  void add(std::size_t position, int index) {
    const ExtractionOptions& options = context_.options;
    OutputPath path;
    if (!planPath(position, index, path)) {
      return;
    }
    std::string relative = joined(path);
    if (options.longestShownPath != 0) {
      std::string shown = shownPath(options, relative);
      if (system::pathCharacters(shown) > options.longestShownPath) {
        failures_[position] = failure(FailureKind::kPathTooLong, std::move(shown), index);
        return;
      }
    }
    std::string key;
    bool mustWait = folders_.size() >= kMaxOpenFolders && !folders_.holds(path.folders);
    for (const std::string& part : path.folders) {
      key += partKey(part);
      mustWait = mustWait || jobOfGroup_.contains(key);
      key += '/';
    }
    const std::string folderKey = key;
    key += partKey(path.file);
    if (mustWait && !jobs_.empty()) {
      runBatch();
    }
    PlannedOutput planned{position, index, std::move(path.file), std::move(relative),
                          nullptr,  false};
    std::string failedAt;
    if (const int rc = folders_.reach(path.folders, planned.folder, failedAt); rc != 0) {
      failures_[position] =
          failure(FailureKind::kCannotCreate, shownPath(options, failedAt), index, rc);
      return;
    }
    batchFolderKeys_.try_emplace(planned.folder, folderKey);
    const auto [job, added] = jobOfGroup_.try_emplace(key, jobs_.size());
    if (added) {
      jobs_.push_back(BatchJob{&groups_[key], {}});
    }
    jobs_[job->second].rows.push_back(std::move(planned));
  }

  void fail(std::size_t position, Failure f) { failures_[position] = std::move(f); }

  // Runs what is left, then gathers the report in the order of the rows.
  void finish(ExtractionReport& report) {
    runBatch();
    for (std::size_t i = 0; i < failures_.size(); ++i) {
      if (failures_[i]) {
        report.failures.push_back(std::move(*failures_[i]));
      }
      if (replaced_[i]) {
        report.replaced.push_back(std::move(*replaced_[i]));
      }
      if (unusable_[i]) {
        report.unusableNames.push_back(std::move(*unusable_[i]));
      }
    }
    for (const auto& [key, group] : groups_) {
      report.filesWritten += group.filesWritten;
    }
  }

 private:
  struct BatchJob {
    OutputGroup* group;
    std::vector<PlannedOutput> rows;
  };

  // The output of a row below the folder, or false when its name gives none.
  bool planPath(std::size_t position, int index, OutputPath& path) {
    const ExtractionOptions& options = context_.options;
    if (!options.givenName.empty()) {
      path.file = options.givenName;
      return true;
    }
    const std::string_view name = entryName(context_.state.table().row(index).entry);
    std::optional<NameRefusal> refused = outputPathOf(name, options.naming, path);
    if (!refused) {
      return true;
    }
    const FailureKind kind = refused->problem == NameProblem::kNotWindows1252
                                 ? FailureKind::kNameNotRepresentable
                                 : FailureKind::kUnusableTitle;
    failures_[position] = failure(kind, std::string(name), index);
    unusable_[position] = UnusableName{index, std::move(*refused)};
    return false;
  }

  // The threads of the batch: as asked, else as many as speed its rows.
  [[nodiscard]] unsigned batchThreads() const {
    if (threads_ != 0) {
      return threads_;
    }
    std::size_t rows = 0;
    std::uint64_t bytes = 0;
    for (const BatchJob& job : jobs_) {
      for (const PlannedOutput& planned : job.rows) {
        ++rows;
        bytes += static_cast<std::uint64_t>(
            std::max(context_.state.table().row(planned.index).entry.fileLen, 0));
      }
    }
    return copyThreadCount(rows, bytes);
  }

  void runBatch() {
    runCopyJobs(
        jobs_.size(), batchThreads(), progress_,
        [this](std::size_t j) {
          // Every output of the batch is looked at before any is written, on
          // every thread at once. Besides telling which outputs stand
          // already, the look leaves each free name in the system's name
          // cache as free, so that linking the file in later finds it there
          // instead of searching the folder while holding the folder's lock,
          // which every file made in the folder waits for.
          PlannedOutput& first = jobs_[j].rows.front();
          system::Permissions ignored;
          const int rc = first.folder->regularFilePermissions(first.file, ignored);
          first.takenAtStart = rc == 0 || rc == EINVAL;
        },
        [this](std::size_t j, CopyBuffer& buffer, CopyProgress& progress) {
          const BatchJob& batchJob = jobs_[j];
          for (const PlannedOutput& planned : batchJob.rows) {
            failures_[planned.position] =
                extractPlannedRow(context_, *batchJob.group, planned, buffer, progress);
          }
        },
        // Each thread puts its replacing outputs in place once it has no
        // row left, so that the next batch's rows meet them there.
        [this] { context_.replacements.settleThisThread(); });
    context_.replacements.settleAll();
    for (ReplacementBatch::Settled& settled : context_.replacements.takeSettled()) {
      if (settled.failure) {
        failures_[settled.position] = std::move(settled.failure);
      }
      replaced_[settled.position] = std::move(settled.replacement);
    }
    removeBatchLeftovers();
    jobs_.clear();
    jobOfGroup_.clear();
    folders_.clear();
  }

  // Removes the temporaries that an earlier, interrupted run left for the
  // outputs of the batch, those no running program holds; each folder is
  // listed once. A file of this run whose name only looks like one (a row
  // named so) is an output, and stays.
  void removeBatchLeftovers() {
    std::map<const system::Folder*, std::vector<std::string>> namesIn;
    for (const BatchJob& batchJob : jobs_) {
      for (const PlannedOutput& planned : batchJob.rows) {
        namesIn[planned.folder].push_back(planned.file);
      }
    }
    for (const auto& [folder, names] : namesIn) {
      const std::string& folderKey = batchFolderKeys_.at(folder);
      removeLeftoverTemps(*folder, names, [&](const std::string& name) {
        return groups_.contains(folderKey + partKey(name));
      });
    }
    batchFolderKeys_.clear();
  }

  const ExtractionContext& context_;
  BatchFolders folders_;
  ProgressCounter& progress_;
  unsigned threads_;  // as asked; 0: as many as speed each batch
  std::vector<std::optional<Failure>> failures_;
  std::vector<std::optional<Replacement>> replaced_;
  std::vector<std::optional<UnusableName>> unusable_;
  // Every group of the run, by key (the keys of every output of the run); a
  // group's rows may fall in several batches.
  std::unordered_map<std::string, OutputGroup> groups_;
  std::vector<BatchJob> jobs_;
  // The batch's groups, by key: the keys of the batch's outputs.
  std::unordered_map<std::string, std::size_t> jobOfGroup_;
  // The key of each folder of the batch, as its outputs' keys begin.
  std::unordered_map<const system::Folder*, std::string> batchFolderKeys_;
};

// Checks a path and gives it as the file layer takes it.
std::optional<Failure> checkOutPath(std::string_view text, int index, std::string& native) {
  std::optional<std::string> converted = system::systemPath(text);
  if (!converted) {
    return failure(FailureKind::kNameNotRepresentable, std::string(text), index);
  }
  native = std::move(*converted);
  return std::nullopt;
}

ExtractionReport failedWith(Failure f) {
  ExtractionReport report;
  report.failures.push_back(std::move(f));
  return report;
}

// The failure of a folder that could not be opened (row -1), if any.
const Failure* folderFailure(const ExtractionReport& report) {
  return report.failures.size() == 1 && report.failures[0].row < 0 ? &report.failures[0] : nullptr;
}

}  // namespace

ExtractionReport extractRows(ArchiveState& state, const std::string& folder,
                             const std::vector<int>& rows, const ExtractionOptions& options,
                             ProgressReporter& reporter) {
  system::Folder root;
  if (const int rc = root.open(folder); rc != 0) {
    return failedWith(failure(FailureKind::kCannotCreate, folder, -1, rc));
  }
  std::uint64_t total = 0;
  for (const int index : rows) {
    if (index >= 0 && index < state.table().rowCount()) {
      total += static_cast<std::uint64_t>(std::max(state.table().row(index).entry.fileLen, 0));
    }
  }
  ProgressCounter progress(reporter);
  progress.begin(total);
  ProtectedFiles protectedFiles(state, rows);
  ReplacementBatch replacements(options.threads != 0 ? options.threads : copyThreadCount());
  const ExtractionContext context{state, options, protectedFiles, replacements};
  ExtractionRun run(context, root, progress, rows.size());
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const int index = rows[position];
    if (index < 0 || index >= state.table().rowCount()) {
      run.fail(position, failure(FailureKind::kNoSuchRow, {}, index));
    } else {
      run.add(position, index);
    }
  }
  ExtractionReport report;
  run.finish(report);
  progress.end();
  return report;
}

ExtractionReport extractRow(ArchiveState& state, int index, std::string_view outPath,
                            ProgressReporter& reporter) {
  if (index < 0 || index >= state.table().rowCount()) {
    return failedWith(failure(FailureKind::kNoSuchRow, {}, index));
  }
  std::string native;
  if (std::optional<Failure> f = checkOutPath(outPath, index, native)) {
    return failedWith(std::move(*f));
  }
  const std::size_t cut = system::lastPartStart(outPath);
  ExtractionOptions options;
  options.givenName = std::string(outPath.substr(cut));
  options.shownFolder = std::string(outPath.substr(0, cut));
  if (options.givenName.empty() || options.givenName == "." || options.givenName == "..") {
    return failedWith(failure(FailureKind::kCannotCreate, std::string(outPath), index, EISDIR));
  }
  ExtractionReport report = extractRows(state, folderOf(native), {index}, options, reporter);
  if (const Failure* f = folderFailure(report)) {
    report =
        failedWith(failure(FailureKind::kCannotCreate, std::string(outPath), index, f->osError));
  }
  return report;
}

ExtractionReport extractAll(ArchiveState& state, std::string_view folder, std::size_t longestPath,
                            ProgressReporter& reporter) {
  ExtractionOptions options;
  options.naming = OutputNaming::kFileTitle;
  options.shownFolder = std::string(folder);
  if (!folder.empty() && system::lastPartStart(folder) != folder.size()) {
    options.shownFolder += system::kPathSeparator;
  }
  options.longestShownPath = longestPath;
  std::string native;
  if (std::optional<Failure> f = checkOutPath(options.shownFolder, -1, native)) {
    return failedWith(std::move(*f));
  }
  std::vector<int> rows;
  for (int i = 0; i < state.table().rowCount(); ++i) {
    if (state.table().row(i).inUse == 1) {
      rows.push_back(i);
    }
  }
  ExtractionReport report = extractRows(state, native, rows, options, reporter);
  if (const Failure* f = folderFailure(report)) {
    // The window lists every file it could not write.
    const int osError = f->osError;
    report.failures.clear();
    for (const int index : rows) {
      const std::string title = system::fileTitle(entryName(state.table().row(index).entry));
      const std::optional<std::string> utf8 = system::win1252ToUtf8(title);
      report.failures.push_back(failure(
          FailureKind::kCannotCreate, options.shownFolder + utf8.value_or(title), index, osError));
    }
  }
  return report;
}

ExtractionReport extractAll(ArchiveState& state, std::string_view folder,
                            ProgressReporter& reporter) {
  return extractAll(state, folder, 0, reporter);
}

}  // namespace lundrove::engine
