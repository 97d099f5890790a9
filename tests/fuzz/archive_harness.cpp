// Runs one fuzz input through the engine and checks the engine's promises.
#include "tests/fuzz/archive_harness.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/archive_reader.h"
#include "engine/entry_edits.h"
#include "engine/extraction.h"
#include "engine/file.h"
#include "engine/file_title.h"
#include "engine/pak_format.h"
#include "engine/rebuild.h"
#include "engine/row_source.h"
#include "engine/win1252.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::byte>;

// A list that keeps its lines and its selection, like a list box.
class LineView final : public TableView {
 public:
  void resetList() override {
    lines.clear();
    selected = -1;
  }
  void appendRow(std::string_view text) override { lines.emplace_back(text); }
  void replaceRow(int index, std::string_view text) override {
    if (index >= 0 && static_cast<std::size_t>(index) < lines.size()) {
      lines[static_cast<std::size_t>(index)] = std::string(text);
    }
  }
  void select(int index) override {
    selected = index >= 0 && static_cast<std::size_t>(index) < lines.size() ? index : -1;
  }
  [[nodiscard]] int selectedIndex() const override { return selected; }
  void showCount(int) override {}

  std::vector<std::string> lines;
  int selected = -1;
};

// Checks that a copy operation reports Begin, SetTotal, steps that only go
// forward and never past the total, then End; and nothing outside that.
class CheckingProgress final : public ProgressReporter {
 public:
  void progress(std::uint32_t code, std::uint32_t value) override {
    switch (code) {
      case kProgressBegin:
        expect(stage_ == Stage::kIdle, "progress Begin inside an operation");
        stage_ = Stage::kBegun;
        break;
      case kProgressSetTotal:
        expect(stage_ == Stage::kBegun, "progress SetTotal not right after Begin");
        stage_ = Stage::kCounting;
        total_ = value;
        done_ = 0;
        break;
      case kProgressStep:
      case kProgressStepTo:
        expect(stage_ == Stage::kCounting, "progress step outside an operation");
        expect(value > done_, "progress step going backwards");
        expect(value <= total_, "progress step past the total");
        done_ = value;
        break;
      case kProgressEnd:
        expect(stage_ == Stage::kCounting, "progress End without Begin and SetTotal");
        stage_ = Stage::kIdle;
        break;
      default:
        expect(false, "unknown progress code");
    }
  }

  // What went wrong in the operation just run; also an operation left open.
  std::string finish() {
    expect(stage_ == Stage::kIdle, "progress never ended");
    stage_ = Stage::kIdle;
    std::string broken = std::move(broken_);
    broken_.clear();
    return broken;
  }

 private:
  enum class Stage { kIdle, kBegun, kCounting };
  void expect(bool condition, std::string_view what) {
    if (!condition && broken_.empty()) {
      broken_ = std::string(what);
    }
  }
  Stage stage_ = Stage::kIdle;
  std::uint32_t total_ = 0;
  std::uint32_t done_ = 0;
  std::string broken_;
};

// The bytes of the input a row's record points at, as far as the input holds
// them: what an extraction of the row must write.
Bytes heldBytes(const PakDirEntry& entry, std::span<const std::byte> file) {
  if (entry.filePos < 0 || entry.fileLen < 0) {
    return {};
  }
  const auto begin = static_cast<std::size_t>(entry.filePos);
  if (begin >= file.size()) {
    return {};
  }
  const std::size_t end = std::min(file.size(), begin + static_cast<std::size_t>(entry.fileLen));
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(begin),
               file.begin() + static_cast<std::ptrdiff_t>(end));
}

Bytes readWhole(const std::string& path) {
  File file;
  std::uint64_t size = 0;
  if (file.openRead(path) != 0 || file.size(size) != 0) {
    return {};
  }
  Bytes bytes(static_cast<std::size_t>(size));
  const IoResult read = file.readAt(0, bytes);
  bytes.resize(read.bytes);
  return bytes;
}

bool writeWhole(const std::string& path, std::span<const std::byte> bytes) {
  File file;
  return file.createExclusive(path) == 0 && file.writeAll(bytes) == 0;
}

// The two archive states of a run, allocated once per process (each holds
// the whole fixed table) and made fresh for every input.
ArchiveState& freshState(int which) {
  static std::unique_ptr<ArchiveState> states[2] = {std::make_unique<ArchiveState>(),
                                                    std::make_unique<ArchiveState>()};
  ArchiveState& state = *states[which];
  state.archiveHandle.close();
  state.archivePath.clear();
  state.archiveTitle.clear();
  state.unsavedFlag = 0;
  state.table.rowCount = 0;
  state.table.deletedCount = 0;
  resetArchive(state);
  return state;
}

// One run: the input, the folder and the first promise found broken.
class Run {
 public:
  Run(std::span<const std::byte> input, const std::string& folder)
      : input_(input), folder_(folder), state_(&freshState(0)) {}

  std::string go() {
    const std::string inPath = folder_ + "/in.pak";
    if (!writeWhole(inPath, input_)) {
      return "cannot write the input file";
    }
    if (checkArchive(*state_, inPath).ok()) {
      state_->archivePath = inPath;
      loadAndUse();
    }
    checkFolderHoldsOnly({"in.pak", "one", "rebuilt.pak", "out", "again"});
    return broken_;
  }

 private:
  void expect(bool condition, std::string_view what) {
    if (!condition && broken_.empty()) {
      broken_ = std::string(what);
    }
  }
  void expectProgress() {
    const std::string broken = progress_.finish();
    expect(broken.empty(), broken);
  }

  void loadAndUse() {
    LineView view;
    const LoadResult loaded = loadDirectory(*state_, view);
    const std::uint32_t records = recordCount(state_->readHeader.dirLength);
    if (!loaded.status.ok()) {
      expect(loaded.status.failure().kind == FailureKind::kTooManyRows &&
                 records > static_cast<std::uint32_t>(kMaxRows),
             "a directory the table can hold was refused");
      return;
    }
    EntryTable& table = state_->table;
    expect(static_cast<std::uint32_t>(table.rowCount) == records, "row count is not the records");
    expect(view.lines.size() == static_cast<std::size_t>(table.rowCount), "lines are not the rows");
    loadedEntries_.clear();
    for (int i = 0; i < table.rowCount; ++i) {
      loadedEntries_.push_back(table.rows[static_cast<std::size_t>(i)].entry);
    }
    if (table.rowCount >= 3) {
      deleteRow(*state_, view, 1);
    }
    extractOneRow();
    checkExtractAll(folder_ + "/out");
    rebuildAndReload();
  }

  void extractOneRow() {
    const int rowCount = state_->table.rowCount;
    const int index = static_cast<int>(static_cast<unsigned>(input_.back()) %
                                       static_cast<unsigned>(rowCount + 1));
    const std::string outPath = folder_ + "/one";
    const ExtractionReport report = extractRow(*state_, index, outPath, progress_);
    expectProgress();
    if (index == rowCount) {
      expect(!report.ok() && report.failures.front().kind == FailureKind::kNoSuchRow &&
                 !fs::exists(outPath),
             "a row outside the table was extracted");
      return;
    }
    const PakDirEntry& entry = loadedEntries_[static_cast<std::size_t>(index)];
    const bool whole = rowDataInside(entry, input_.size());
    expect(!whole || report.ok(), "a row wholly inside the archive failed to extract");
    if (report.filesWritten == 1) {
      expect(readWhole(outPath) == heldBytes(entry, input_), "extracted row has the wrong bytes");
    } else {
      expect(!fs::exists(outPath), "a failed extraction left its output");
    }
  }

  // Extracts every live row into `out` and checks each file there against
  // the last live row of its title.
  void checkExtractAll(const std::string& out) {
    std::error_code ec;
    fs::create_directory(out, ec);
    const ExtractionReport report = extractAll(*state_, out, progress_);
    expectProgress();
    for (const Failure& f : report.failures) {
      expect(f.kind == FailureKind::kUnusableTitle || f.kind == FailureKind::kSourceShort ||
                 f.kind == FailureKind::kNameNotRepresentable,
             "extract all failed for an unexpected cause");
    }
    std::map<std::string, Bytes> expected;  // by file-system name
    for (std::size_t i = 0; i < loadedEntries_.size(); ++i) {
      if (state_->table.rows[i].inUse != 1) {
        continue;
      }
      const std::optional<std::string> name = nativePath(fileTitle(entryName(loadedEntries_[i])));
      if (name) {
        expected[*name] = heldBytes(loadedEntries_[i], input_);
      }
    }
    for (const auto& item : fs::directory_iterator(out, ec)) {
      const std::string name = item.path().filename().string();
      const auto found = expected.find(name);
      if (found == expected.end()) {
        expect(false, "extract all wrote a file under no row's title");
        continue;
      }
      expect(item.is_regular_file() && !item.is_symlink(), "extract all wrote no regular file");
      expect(readWhole(item.path().string()) == found->second,
             "extracted file does not hold its row's bytes");
    }
  }

  void rebuildAndReload() {
    const std::string target = folder_ + "/rebuilt.pak";
    const std::string pathBefore = state_->archivePath;
    bool allInside = true;
    std::uint64_t expectedSize = kHeaderSize;
    const EntryTable& table = state_->table;
    for (std::size_t i = 0; i < loadedEntries_.size(); ++i) {
      if (table.rows[i].inUse == 1) {
        allInside = allInside && rowDataInside(loadedEntries_[i], input_.size());
        expectedSize +=
            kDirEntrySize + static_cast<std::uint64_t>(std::max(loadedEntries_[i].fileLen, 0));
      }
    }
    const Status status = rebuildArchive(*state_, target, progress_);
    expectProgress();
    if (!status.ok()) {
      const FailureKind kind = status.failure().kind;
      expect(!allInside, "a rebuild of rows wholly inside the archive failed");
      expect(kind == FailureKind::kSourceShort || kind == FailureKind::kArchiveTooLarge,
             "rebuild failed for an unexpected cause");
      expect(!fs::exists(target), "a failed rebuild left a file at the target");
      expect(state_->archivePath == pathBefore, "a failed rebuild changed the archive path");
      return;
    }
    const Bytes rebuilt = readWhole(target);
    expect(rebuilt.size() == expectedSize, "rebuilt archive has the wrong size");
    checkReload(target, rebuilt);
    checkExtractAll(folder_ + "/again");
  }

  // Loads the rebuilt file afresh: the live rows, in order, with their bytes.
  void checkReload(const std::string& target, std::span<const std::byte> rebuilt) {
    ArchiveState* again = &freshState(1);
    if (!checkArchive(*again, target).ok()) {
      expect(false, "rebuilt archive is not recognised");
      return;
    }
    LineView view;
    const LoadResult loaded = loadDirectory(*again, view);
    if (!loaded.status.ok()) {
      expect(false, "rebuilt archive does not load");
      return;
    }
    expect(loaded.damagedRows == 0, "rebuilt archive has damaged rows");
    int next = 0;
    for (std::size_t i = 0; i < loadedEntries_.size(); ++i) {
      if (state_->table.rows[i].inUse != 1) {
        continue;
      }
      if (next >= again->table.rowCount) {
        expect(false, "rebuilt archive lacks a live row");
        return;
      }
      const PakDirEntry& written = again->table.rows[static_cast<std::size_t>(next)].entry;
      expect(entryName(written) == entryName(loadedEntries_[i]), "rebuilt row has another name");
      expect(written.fileLen == loadedEntries_[i].fileLen, "rebuilt row has another length");
      expect(heldBytes(written, rebuilt) == heldBytes(loadedEntries_[i], input_),
             "rebuilt row has other bytes");
      ++next;
    }
    expect(next == again->table.rowCount, "rebuilt archive has rows no live row gave");
  }

  // Nothing was written beside the expected names: no temporary file left,
  // nothing escaped the output folders. (Inside them, checkExtractAll allows
  // only the rows' titles; a title may itself look like a temporary name.)
  void checkFolderHoldsOnly(const std::set<std::string>& allowed) {
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder_, ec)) {
      expect(allowed.count(item.path().filename().string()) == 1,
             "a file was left or written outside the output folders");
    }
  }

  std::span<const std::byte> input_;
  const std::string& folder_;
  ArchiveState* state_;
  std::vector<PakDirEntry> loadedEntries_;
  CheckingProgress progress_;
  std::string broken_;
};

void emptyFolder(const std::string& folder) {
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(folder, ec)) {
    std::error_code ignored;
    fs::remove_all(item.path(), ignored);
  }
}

}  // namespace

std::string runArchiveInput(std::span<const std::uint8_t> input, const std::string& folder) {
  if (input.empty()) {
    return {};
  }
  const std::span<const std::uint8_t> used = input.first(std::min(input.size(), kMaxInputBytes));
  const std::span<const std::byte> bytes{reinterpret_cast<const std::byte*>(used.data()),
                                         used.size()};
  emptyFolder(folder);
  std::string broken = Run(bytes, folder).go();
  emptyFolder(folder);
  return broken;
}

}  // namespace lundrove::engine
