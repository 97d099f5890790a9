// Runs one fuzz input through the engine and checks the engine's promises
// against the harness's own reading of the input.
#include "tests/fuzz/archive_harness.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/archive_reader.h"
#include "engine/entry_edits.h"
#include "engine/extraction.h"
#include "engine/rebuild.h"
#include "tests/fuzz/disk_scratch.h"
#include "tests/fuzz/reference_archive.h"

namespace lundrove::fuzz {
namespace {

using engine::ArchiveState;
using engine::FailureKind;

// Checks that a copy operation reports begin with its total, advances that
// only go forward and never past the total, then end; and nothing outside
// that.
class CheckingProgress final : public engine::ProgressReporter {
 public:
  void begin(std::uint32_t total) override {
    expect(stage_ == Stage::kIdle, "progress begin inside an operation");
    stage_ = Stage::kCounting;
    total_ = total;
    done_ = 0;
  }
  void advanceTo(std::uint32_t done) override {
    expect(stage_ == Stage::kCounting, "progress advance outside an operation");
    expect(done > done_, "progress advance going backwards");
    expect(done <= total_, "progress advance past the total");
    done_ = done;
  }
  void end() override {
    expect(stage_ == Stage::kCounting, "progress end without begin");
    stage_ = Stage::kIdle;
    ++ended_;
  }

  // What went wrong in the operation just run, given the total it had to
  // announce and the bytes it copied; also an operation left open.
  std::string finish(std::uint64_t total, std::uint64_t copied) {
    expect(stage_ == Stage::kIdle, "progress never ended");
    expect(ended_ == 1, "progress did not run exactly once");
    const std::uint64_t shown = std::min<std::uint64_t>(total, 0xFFFFFFFFu);
    expect(total_ == shown, "progress total is not the bytes of the live rows");
    expect(done_ == copied, "progress did not end on the bytes copied");
    stage_ = Stage::kIdle;
    ended_ = 0;
    total_ = 0;
    done_ = 0;
    return std::exchange(broken_, {});
  }

  // The same for an operation that may have stopped before its figures
  // (`mayRun`) or must not have reported at all.
  std::string finishUnfigured(bool mayRun) {
    expect(stage_ == Stage::kIdle, "progress never ended");
    expect(ended_ <= (mayRun ? 1 : 0), "progress ran for an operation that did nothing");
    stage_ = Stage::kIdle;
    ended_ = 0;
    total_ = 0;
    done_ = 0;
    return std::exchange(broken_, {});
  }

 private:
  enum class Stage { kIdle, kCounting };
  void expect(bool condition, std::string_view what) {
    if (!condition && broken_.empty()) {
      broken_ = std::string(what);
    }
  }
  Stage stage_ = Stage::kIdle;
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
  int ended_ = 0;
  std::string broken_;
};

// A row as the harness expects it, from its own reading of the input.
struct ModelRow {
  std::array<char, 56> nameField{};
  std::string name;  // up to the first NUL
  std::int32_t filePos = 0;
  std::int32_t fileLen = 0;
  std::span<const std::byte> bytes;  // in the input: what an extraction of the row writes
  bool whole = true;                 // the input holds all the bytes the row needs
  bool damaged = false;  // counted damaged on load: its record or data outside the input
  bool live = true;
};

// A failure as compared: the row and the kind.
using Reported = std::pair<int, FailureKind>;

// A fresh archive state for each use of a run (two: the input and the
// rebuilt archive loaded again).
ArchiveState& freshState(int which) {
  static std::unique_ptr<ArchiveState> states[2];
  states[which] = std::make_unique<ArchiveState>();
  return *states[which];
}

std::uint64_t lengthShown(std::int32_t fileLen) {
  return static_cast<std::uint64_t>(std::max(fileLen, 0));
}

// One run: the input, the scratch space and the first promise found broken.
class Run {
 public:
  Run(std::span<const std::byte> input, ScratchSpace& scratch)
      : input_(input),
        scratch_(scratch),
        work_(scratch.workFolder()),
        inPath_(work_ + "/in.pak"),
        state_(&freshState(0)) {}

  std::string go() {
    if (!scratch_.writeFile(inPath_, input_)) {
      return "cannot write the input file";
    }
    expectEntry("box", ScratchSpace::Kind::kFolder);
    expectEntry("box/work", ScratchSpace::Kind::kFolder);
    expectEntry("box/work/in.pak", ScratchSpace::Kind::kFile);
    const ReferenceArchive reference = readReferenceArchive(input_);
    const engine::Status checked = engine::checkArchive(*state_, inPath_);
    expectInputIntact("check");
    expect(checked.ok() == reference.isArchive, "the magic test gave the wrong answer");
    expect(checked.ok() || checked.failure().kind == FailureKind::kNotAnArchive,
           "a file that is no archive failed for another cause");
    if (checked.ok()) {
      state_->setArchivePath(inPath_);
      loadAndUse(reference);
    }
    checkTree();
    return broken_;
  }

 private:
  void expect(bool condition, std::string_view what) {
    if (!condition && broken_.empty()) {
      broken_ = std::string(what);
    }
  }
  void expectProgress(std::uint64_t total, std::uint64_t copied) {
    const std::string broken = progress_.finish(total, copied);
    expect(broken.empty(), broken);
  }
  void expectProgressUnfigured(bool mayRun) {
    const std::string broken = progress_.finishUnfigured(mayRun);
    expect(broken.empty(), broken);
  }
  void expectInputIntact(std::string_view after) {
    const std::optional<std::span<const std::byte>> now = scratch_.readFile(inPath_);
    if (!now || !same(*now, input_)) {
      expect(false, "the input archive changed in " + std::string(after));
    }
  }
  void expectEntry(const std::string& relative, ScratchSpace::Kind kind) {
    expectedTree_[relative] = {kind, false};
  }
  // `path` from the scratch space's root, which lies two levels above the
  // work folder.
  [[nodiscard]] std::string relative(const std::string& path) const {
    return path.substr(work_.size() - std::string_view("box/work").size());
  }

  // The rows the loaded table must hold, from the harness's own reading.
  void modelRows(const ReferenceArchive& reference) {
    rows_.clear();
    for (const ReferenceRecord& record : reference.records) {
      ModelRow row;
      row.nameField = record.nameField;
      row.name = record.name();
      row.filePos = record.filePos;
      row.fileLen = record.fileLen;
      row.bytes = bytesHeld(record.filePos, record.fileLen, input_);
      // A row of no bytes needs none from the file, wherever it points.
      row.whole = record.fileLen == 0 || wholeInside(record.filePos, record.fileLen, input_.size());
      row.damaged = !record.present || !row.whole;
      rows_.push_back(std::move(row));
    }
  }

  void loadAndUse(const ReferenceArchive& reference) {
    const engine::LoadResult loaded = engine::loadDirectory(*state_, kMostRows);
    expectInputIntact("load");
    if (reference.recordCount > kMostRows) {
      expect(!loaded.status.ok() && loaded.status.failure().kind == FailureKind::kTooManyRows,
             "a directory of more rows than the table holds was not refused");
      expect(state_->table().rowCount() == 0 && loaded.rowsLoaded == 0,
             "a refused directory loaded rows");
      return;
    }
    if (!loaded.status.ok()) {
      expect(false, "a directory the table can hold was refused");
      return;
    }
    modelRows(reference);
    if (!checkLoadedTable(*state_, loaded)) {
      return;
    }
    if (rows_.size() >= 3) {
      const bool deleted = engine::deleteRow(*state_, 1);
      rows_[1].live = false;
      expect(deleted && state_->table().rows()[1].inUse == 0 &&
                 state_->table().deletedCount() == 1 &&
                 state_->table().liveCount() == state_->table().rowCount() - 1,
             "a deleted row is not reported and counted deleted");
      expect(!engine::deleteRow(*state_, 1) && state_->table().deletedCount() == 1,
             "a row deleted twice was counted twice");
    }
    std::uint64_t copied = 0;
    for (const ModelRow& row : rows_) {
      copied += row.live ? row.bytes.size() : 0;
    }
    if (copied > kMaxCopiedBytes) {
      return;
    }
    extractOneRow();
    expectInputIntact("extracting one row");
    extractEveryRow("out", true);
    expectInputIntact("extracting every row");
    rebuildAndReload();
    expectInputIntact("rebuilding");
  }

  // The table against the model, field by field.
  bool checkLoadedTable(const ArchiveState& state, const engine::LoadResult& loaded) {
    const engine::EntryTable& table = state.table();
    if (table.rowCount() != static_cast<int>(rows_.size()) || table.deletedCount() != 0 ||
        loaded.rowsLoaded != table.rowCount()) {
      expect(false, "the loaded table or its count is not one row per record");
      return false;
    }
    int damaged = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const engine::EntryRow& row = table.rows()[i];
      const ModelRow& model = rows_[i];
      damaged += model.damaged ? 1 : 0;
      expect(row.entry.name == model.nameField && row.entry.filePos == model.filePos &&
                 row.entry.fileLen == model.fileLen,
             "a loaded row is not its record");
      expect(row.inUse == 1 && row.source.isArchive(), "a loaded row is not a live archive row");
      expect(engine::entryName(row.entry) == model.name, "a loaded row's name is not its record's");
    }
    expect(loaded.damagedRows == damaged, "damaged rows are not counted as damaged");
    return broken_.empty();
  }

  void extractOneRow() {
    const int rowCount = state_->table().rowCount();
    const int index = static_cast<int>(std::to_integer<unsigned>(input_.back()) %
                                       static_cast<unsigned>(rowCount + 1));
    const std::string outPath = work_ + "/one";
    const engine::ExtractionReport report = engine::extractRow(*state_, index, outPath, progress_);
    if (index == rowCount) {
      expectProgressUnfigured(false);
      expect(report.failures.size() == 1 && report.failures[0].kind == FailureKind::kNoSuchRow &&
                 report.filesWritten == 0,
             "a row outside the table was extracted");
      return;
    }
    const ModelRow& row = rows_[static_cast<std::size_t>(index)];
    expectProgress(lengthShown(row.fileLen), row.bytes.size());
    std::vector<Reported> expected;
    if (!row.whole) {
      expected.emplace_back(index, FailureKind::kSourceShort);
    }
    expect(reported(report) == expected, "extracting one row reported the wrong failures");
    expect(report.filesWritten == 1, "extracting one row did not write it");
    expectFile(outPath, row.bytes, "the extracted row");
  }

  static std::vector<Reported> reported(const engine::ExtractionReport& report) {
    std::vector<Reported> out;
    for (const engine::Failure& f : report.failures) {
      out.emplace_back(f.row, f.kind);
    }
    if (!std::is_sorted(out.begin(), out.end())) {
      std::sort(out.begin(), out.end());
    }
    return out;
  }

  // "row:kind" for each failure, for the message of a broken promise.
  static std::string listed(const std::vector<Reported>& failures) {
    std::string text = "[";
    for (const auto& [row, kind] : failures) {
      text += " " + std::to_string(row) + ":" + std::to_string(static_cast<int>(kind));
    }
    return text + " ]";
  }

  // One memcmp: no byte loop, and one comparison for libFuzzer to look at.
  static bool same(std::span<const std::byte> a, std::span<const std::byte> b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
  }

  void expectFile(const std::string& path, std::span<const std::byte> bytes,
                  std::string_view what) {
    const std::optional<std::span<const std::byte>> held = scratch_.readFile(path);
    if (!held) {
      expect(false, std::string(what) + " is not there as a regular file");
    } else if (!same(*held, bytes)) {
      expect(false, std::string(what) + " does not hold its bytes");
    }
    expectEntry(relative(path), ScratchSpace::Kind::kFile);
  }

  // Extracts every live row into `folderName`: exactly one file per usable
  // title with the last such row's bytes, and every row not written in full
  // reported with its reason. From the input, rows it lacks are written short;
  // from a rebuilt archive every row is whole.
  void extractEveryRow(const std::string& folderName, bool fromInput) {
    const std::string folder = work_ + "/" + folderName;
    if (!scratch_.makeFolder(folder)) {
      expect(false, "cannot make the extraction folder");
      return;
    }
    expectEntry(relative(folder), ScratchSpace::Kind::kFolder);
    const engine::ExtractionReport report = engine::extractAll(*state_, folder, progress_);
    std::vector<Reported> expected;
    std::unordered_map<std::string, const ModelRow*> files;
    std::uint64_t total = 0;
    std::uint64_t copied = 0;
    int written = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const ModelRow& row = rows_[i];
      if (!row.live) {
        continue;
      }
      const int index = static_cast<int>(i);
      total += lengthShown(row.fileLen);
      const ReferenceTitle title = referenceTitle(row.name);
      if (title.verdict == TitleVerdict::kUnusable) {
        expected.emplace_back(index, FailureKind::kUnusableTitle);
        continue;
      }
      if (title.verdict == TitleVerdict::kNotRepresentable) {
        expected.emplace_back(index, FailureKind::kNameNotRepresentable);
        continue;
      }
      ++written;
      copied += row.bytes.size();
      files[title.utf8] = &row;
      if (fromInput && !row.whole) {
        expected.emplace_back(index, FailureKind::kSourceShort);
      }
    }
    expectProgress(total, copied);
    if (const std::vector<Reported> got = reported(report); got != expected) {
      expect(false, "extract all did not report exactly the rows it did not write in full: " +
                        listed(got) + " instead of " + listed(expected));
    }
    expect(report.filesWritten == written, "extract all wrote another number of files");
    for (const auto& [name, row] : files) {
      expectFile(folder + "/" + name, row->bytes, "the file of the last row of a title");
    }
  }

  void rebuildAndReload() {
    const std::string target = work_ + "/rebuilt.pak";
    bool allWhole = true;
    std::uint64_t total = 0;
    for (const ModelRow& row : rows_) {
      if (row.live) {
        allWhole = allWhole && row.whole;
        total += lengthShown(row.fileLen);
      }
    }
    const std::vector<engine::EntryRow> before(
        state_->table().rows().begin(),
        state_->table().rows().begin() + state_->table().rowCount());
    const engine::Status status = engine::rebuildArchive(*state_, target, progress_);
    if (!status.ok()) {
      checkFailedRebuild(status.failure(), target, before);
      return;
    }
    expectProgress(total, total);
    expect(allWhole, "a rebuild of rows the input does not hold reported success");
    expect(state_->archivePath() == target, "a rebuild did not take its target as the archive");
    const std::optional<std::span<const std::byte>> read = scratch_.readFile(target);
    if (!read) {
      expect(false, "the rebuilt archive is not there as a regular file");
      return;
    }
    // Kept: the rebuild over itself below replaces the file.
    const Bytes rebuilt(read->begin(), read->end());
    expectEntry(relative(target), ScratchSpace::Kind::kFile);
    const ReferenceArchive written = readReferenceArchive(rebuilt);
    checkRebuilt(rebuilt, written);
    checkTableAdopted(written);
    if (!broken_.empty()) {
      return;
    }
    // The rebuilt archive written over itself, as the build button does
    // with an unchanged path box: the same bytes again.
    const engine::Status again = engine::rebuildArchive(*state_, target, progress_);
    expectProgress(total, again.ok() ? total : 0);
    expect(again.ok(), "rebuilding the rebuilt archive over itself failed");
    const std::optional<std::span<const std::byte>> rewritten = scratch_.readFile(target);
    expect(rewritten && same(*rewritten, rebuilt),
           "rebuilding the rebuilt archive over itself changed it");
    checkReload(target);
    extractEveryRow("again", false);
  }

  void checkFailedRebuild(const engine::Failure& failure, const std::string& target,
                          const std::vector<engine::EntryRow>& before) {
    expectProgressUnfigured(true);  // a refused layout reports nothing, a failed copy some
    const bool rowShort = failure.row >= 0 &&
                          static_cast<std::size_t>(failure.row) < rows_.size() &&
                          rows_[static_cast<std::size_t>(failure.row)].live &&
                          !rows_[static_cast<std::size_t>(failure.row)].whole;
    expect((failure.kind == FailureKind::kSourceShort && rowShort) ||
               failure.kind == FailureKind::kArchiveTooLarge,
           "a rebuild failed for another cause than a live row the input lacks");
    bool anyShort = false;
    for (const ModelRow& row : rows_) {
      anyShort = anyShort || (row.live && !row.whole);
    }
    expect(anyShort, "a rebuild of rows wholly inside the input failed");
    expect(!scratch_.readFile(target).has_value(), "a failed rebuild left a file at the target");
    expect(state_->archivePath() == inPath_, "a failed rebuild changed the archive path");
    expect(state_->archiveHandle().isOpen(), "a failed rebuild closed the archive");
    for (std::size_t i = 0; i < before.size(); ++i) {
      const engine::EntryRow& now = state_->table().rows()[i];
      expect(now.entry.name == before[i].entry.name &&
                 now.entry.filePos == before[i].entry.filePos &&
                 now.entry.fileLen == before[i].entry.fileLen && now.inUse == before[i].inUse &&
                 now.source == before[i].source,
             "a failed rebuild changed the table");
    }
  }

  // The rebuilt file as the harness reads it: header, directory at 12, one
  // record per live row in order at the running position, data behind it.
  void checkRebuilt(const Bytes& rebuilt, const ReferenceArchive& written) {
    std::vector<const ModelRow*> live;
    std::uint64_t size = 12;
    for (const ModelRow& row : rows_) {
      if (row.live) {
        live.push_back(&row);
        size += 64 + row.bytes.size();
      }
    }
    if (!written.isArchive || written.dirOffset != 12 ||
        written.dirLength != static_cast<std::int32_t>(64 * live.size()) ||
        written.records.size() != live.size()) {
      expect(false, "the rebuilt archive's header is not PACK, 12, 64 per live row");
      return;
    }
    expect(rebuilt.size() == size, "the rebuilt archive has the wrong size");
    std::int64_t position = 12 + 64 * static_cast<std::int64_t>(live.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
      const ReferenceRecord& record = written.records[i];
      std::array<char, 56> field{};
      std::copy(live[i]->name.begin(), live[i]->name.end(), field.begin());
      expect(record.nameField == field, "a rebuilt record has another name");
      expect(record.filePos == position, "a rebuilt record is not at the running position");
      expect(record.fileLen == live[i]->fileLen, "a rebuilt record has another length");
      expect(same(bytesHeld(record.filePos, record.fileLen, rebuilt), live[i]->bytes),
             "a rebuilt record's data are not its row's bytes");
      position += record.fileLen;
    }
  }

  // After a rebuild every live archive row points into the new file and
  // every deleted one has lost its bytes.
  void checkTableAdopted(const ReferenceArchive& written) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const engine::EntryRow& row = state_->table().rows()[i];
      if (!rows_[i].live) {
        expect(row.inUse == 0 && row.source.isNone(),
               "a deleted row kept a source the rebuilt archive no longer holds");
        continue;
      }
      expect(row.inUse == 1 && next < written.records.size() &&
                 row.entry.filePos == written.records[next].filePos,
             "a live row does not point at its bytes in the rebuilt archive");
      ++next;
    }
  }

  // Loads the rebuilt file afresh with the engine: the live rows in order.
  void checkReload(const std::string& target) {
    ArchiveState& again = freshState(1);
    if (!engine::checkArchive(again, target).ok()) {
      expect(false, "the rebuilt archive is not recognised");
      return;
    }
    const engine::LoadResult loaded = engine::loadDirectory(again);
    std::size_t next = 0;
    for (const ModelRow& row : rows_) {
      if (!row.live) {
        continue;
      }
      expect(next < static_cast<std::size_t>(again.table().rowCount()) &&
                 engine::entryName(again.table().rows()[next].entry) == row.name &&
                 again.table().rows()[next].entry.fileLen == row.fileLen,
             "the reloaded archive lacks a live row");
      ++next;
    }
    expect(loaded.status.ok() && loaded.damagedRows == 0 &&
               next == static_cast<std::size_t>(again.table().rowCount()),
           "the reloaded archive is not the live rows");
    again.archiveHandle().close();
  }

  // The whole scratch tree, links not followed: exactly the entries expected.
  // Each expected entry is marked when the walk meets it; a name is met
  // once, so the entries met are all there when as many as expected were.
  void checkTree() {
    std::size_t met = 0;
    scratch_.walk([&](std::string_view path, ScratchSpace::Kind kind) {
      const auto found = expectedTree_.find(path);
      if (found == expectedTree_.end()) {
        expect(false, "something was written that no step made: " + std::string(path));
        return;
      }
      if (found->second.kind != kind) {
        expect(false, "an output is not a regular file: " + std::string(path));
      }
      met += found->second.met ? 0u : 1u;
      found->second.met = true;
    });
    if (met == expectedTree_.size()) {
      return;
    }
    for (const auto& [path, entry] : expectedTree_) {
      if (!entry.met) {
        expect(false, "an expected output is missing from the tree: " + path);
      }
    }
  }

  std::span<const std::byte> input_;
  ScratchSpace& scratch_;
  std::string work_;
  std::string inPath_;
  ArchiveState* state_;
  std::vector<ModelRow> rows_;
  // What the tree must hold, and whether the walk met it.
  struct TreeEntry {
    ScratchSpace::Kind kind = ScratchSpace::Kind::kOther;
    bool met = false;
  };
  // Looked up by the walk's views without making a string of each.
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const {
      return std::hash<std::string_view>{}(path);
    }
  };
  std::unordered_map<std::string, TreeEntry, PathHash, std::equal_to<>> expectedTree_;
  CheckingProgress progress_;
  std::string broken_;
};

}  // namespace

std::string runArchiveInput(std::span<const std::uint8_t> input, ScratchSpace& scratch) {
  if (input.empty()) {
    return {};
  }
  const std::span<const std::uint8_t> used = input.first(std::min(input.size(), kMaxInputBytes));
  const std::span<const std::byte> bytes{reinterpret_cast<const std::byte*>(used.data()),
                                         used.size()};
  scratch.empty();
  std::string broken = Run(bytes, scratch).go();
  // The states let go of their files first: Windows removes an open file's
  // name only once it is closed, and the next run reuses the names.
  freshState(0);
  freshState(1);
  scratch.empty();
  return broken;
}

std::string runArchiveInput(std::span<const std::uint8_t> input, const std::string& folder) {
  DiskScratch scratch(folder);
  return runArchiveInput(input, scratch);
}

}  // namespace lundrove::fuzz
