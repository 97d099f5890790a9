// Extraction into a tree of folders: names become paths below the chosen
// folder and nothing is ever written outside it or through a link.
#include "engine/extraction.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/copy_test_support.h"
#include "tests/posix_only.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;

TEST(OutputPathOf, NamesGiveTheirFoldersOrAreRefusedWithTheirReason) {
  const struct {
    std::string name;
    bool flat;
    std::vector<std::string> folders;
    std::string file;  // empty: refused
    NameProblem refusal;
  } cases[] = {
      {"maps/start.bsp", false, {"maps"}, "start.bsp", NameProblem::kNone},
      {"maps/start.bsp", true, {}, "start.bsp", NameProblem::kNone},
      {"a\\b/c.txt", false, {"a", "b"}, "c.txt", NameProblem::kNone},
      {"./a//b", false, {"a"}, "b", NameProblem::kNone},
      {"caf\xE9/menu", false, {"caf\xC3\xA9"}, "menu", NameProblem::kNone},
      // Flat, only the title counts: folders that could not be kept are no matter.
      {"/etc/passwd", true, {}, "passwd", NameProblem::kNone},
      {"x/../../up", true, {}, "up", NameProblem::kNone},
      {"ctl\x01/t.txt", true, {}, "t.txt", NameProblem::kNone},
      {"bad\x81/t.txt", true, {}, "t.txt", NameProblem::kNone},
      {"../up", false, {}, "", NameProblem::kDotDotPart},
      {"a/../../up", false, {}, "", NameProblem::kDotDotPart},
      {"a\\..\\up", false, {}, "", NameProblem::kDotDotPart},
      {"/etc/passwd", false, {}, "", NameProblem::kAbsolute},
      {"\\root", false, {}, "", NameProblem::kAbsolute},
      {"C:\\Windows\\x", false, {}, "", NameProblem::kDriveLetter},
      {"c:x", true, {}, "", NameProblem::kDriveLetter},
      {"folder/", false, {}, "", NameProblem::kNoFile},
      {"folder/", true, {}, "", NameProblem::kNoFile},
      {"", false, {}, "", NameProblem::kNoFile},
      {".", false, {}, "", NameProblem::kNoFile},
      {"a/..", true, {}, "", NameProblem::kDotDotPart},
      {"tab\there", false, {}, "", NameProblem::kControlCharacter},
      {"del\x7F", true, {}, "", NameProblem::kControlCharacter},
      {"bad\x81", false, {}, "", NameProblem::kNotWindows1252},
      {"bad\x81", true, {}, "", NameProblem::kNotWindows1252},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + (c.flat ? " (flat)" : ""));
    OutputPath path;
    const std::optional<NameRefusal> refused =
        outputPathOf(c.name, c.flat ? OutputNaming::kFileTitle : OutputNaming::kFoldersKept, path);
    if (c.file.empty()) {
      ASSERT_TRUE(refused.has_value());
      EXPECT_EQ(refused->problem, c.refusal);
    } else {
      ASSERT_FALSE(refused.has_value());
      EXPECT_EQ(path.folders, c.folders);
      EXPECT_EQ(path.file, c.file);
    }
  }
}

// Names Windows reads as another file (a device, a name it shortens, a
// stream of another file) are refused there, and are names like any other
// elsewhere.
TEST(OutputPathOf, NamesWindowsReadAsAnotherAreRefusedOnlyThere) {
#ifdef _WIN32
  constexpr bool kWindows = true;
#else
  constexpr bool kWindows = false;
#endif
  const struct {
    std::string name;
    bool flat;
    std::vector<std::string> folders;
    std::string file;     // where it goes when not on Windows
    NameProblem problem;  // on Windows
  } cases[] = {
      {"ab:c", false, {}, "ab:c", NameProblem::kWindowsReservedCharacter},
      {"CON", false, {}, "CON", NameProblem::kWindowsDevice},
      {"maps/nul.txt", false, {"maps"}, "nul.txt", NameProblem::kWindowsDevice},
      {"aux/x.bsp", false, {"aux"}, "x.bsp", NameProblem::kWindowsDevice},
      {"x/com1.wav", true, {}, "com1.wav", NameProblem::kWindowsDevice},
      {"trail.", false, {}, "trail.", NameProblem::kWindowsTrailingDotOrSpace},
      {"a/.. /b", false, {"a", ".. "}, "b", NameProblem::kWindowsTrailingDotOrSpace},
      {"what?", false, {}, "what?", NameProblem::kWindowsReservedCharacter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + (c.flat ? " (flat)" : ""));
    OutputPath path;
    const std::optional<NameRefusal> refused =
        outputPathOf(c.name, c.flat ? OutputNaming::kFileTitle : OutputNaming::kFoldersKept, path);
    if (kWindows) {
      ASSERT_TRUE(refused.has_value());
      EXPECT_EQ(refused->problem, c.problem);
    } else {
      ASSERT_FALSE(refused.has_value());
      EXPECT_EQ(path.folders, c.folders);
      EXPECT_EQ(path.file, c.file);
    }
  }
  // A flat title leaves the folders out: a device name there is no matter.
  OutputPath path;
  EXPECT_FALSE(outputPathOf("aux/x.bsp", OutputNaming::kFileTitle, path).has_value());
  EXPECT_EQ(path.file, "x.bsp");
}

// root/arch.pak, root/out/ (the chosen folder) and root/outside/victim.
class TreeExtraction : public testing::Test {
 protected:
  // The victim file gives the tests something a stray write would change, next to the output
  // folder and under the same root.
  void SetUp() override {
    fs::create_directory(out_);
    fs::create_directory(outside_);
    writeFile(outside_ + "/victim", textBytes("keep"));
  }

  // Row i of the opened archive is files[i], so tests can use a reported row number as an index
  // into files_. May be called again within a test: the state is replaced by a fresh one before
  // the archive is opened.
  void openWith(const std::vector<StoredFile>& files) {
    files_ = files;
    archive_ = compactArchive(files);
    writeFile(root_.file("arch.pak"), archive_);
    state_ = emptyState();
    openArchive(*state_, root_.file("arch.pak"));
  }

  ExtractionReport extract(ExtractionOptions options = {}) {
    std::vector<int> rows(files_.size());
    std::iota(rows.begin(), rows.end(), 0);
    SilentProgress progress;
    return extractRows(*state_, out_, rows, options, progress);
  }

  // The listing catches a file added next to the victim, the contents catch a write through a
  // link, and the last check shows that the source archive kept its bytes.
  void expectOutsideUntouched() {
    EXPECT_EQ(folderNames(outside_), std::vector<std::string>{"victim"});
    EXPECT_EQ(readBytes(outside_ + "/victim"), textBytes("keep"));
    EXPECT_EQ(readBytes(root_.file("arch.pak")), archive_);
  }

  // Must stay the first member: out_ and outside_ are initialised from it in declaration order.
  // Destruction runs in reverse, so state_ is gone before the temporary folder is.
  TempFolder root_;
  std::string out_ = root_.file("out");
  std::string outside_ = root_.file("outside");
  std::vector<StoredFile> files_;
  Bytes archive_;
  std::unique_ptr<ArchiveState> state_;
};

TEST_F(TreeExtraction, FoldersOfTheNamesAreMadeAndEveryFileWritten) {
  openWith({{"maps/start.bsp", patternBytes(300, 1)},
            {"maps/e1/m1.bsp", patternBytes(20, 2)},
            {"sound/a.wav", patternBytes(7, 3)},
            {"top.txt", {}},
            {"gfx\\palette.lmp", patternBytes(5, 4)}});
  const ExtractionReport report = extract();
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(report.filesWritten, 5);
  EXPECT_EQ(readBytes(out_ + "/maps/start.bsp"), files_[0].data);
  EXPECT_EQ(readBytes(out_ + "/maps/e1/m1.bsp"), files_[1].data);
  EXPECT_EQ(readBytes(out_ + "/sound/a.wav"), files_[2].data);
  EXPECT_TRUE(fs::is_regular_file(out_ + "/top.txt"));
  EXPECT_EQ(fs::file_size(out_ + "/top.txt"), 0u);
  EXPECT_EQ(readBytes(out_ + "/gfx/palette.lmp"), files_[4].data);
  EXPECT_EQ(folderNames(out_), (std::vector<std::string>{"gfx", "maps", "sound", "top.txt"}));
}

TEST_F(TreeExtraction, FlatWritesEveryEntryUnderItsTitle) {
  openWith({{"maps/start.bsp", patternBytes(3, 1)}, {"sound\\a.wav", patternBytes(4, 2)}});
  ExtractionOptions options;
  options.naming = OutputNaming::kFileTitle;
  EXPECT_TRUE(extract(options).ok());
  EXPECT_EQ(folderNames(out_), (std::vector<std::string>{"a.wav", "start.bsp"}));
}

// Links planted in the tree: a folder of a name that is a link (to a folder
// outside, to nothing, to a file) stops that entry; a link at the file's own
// name is replaced, its target untouched.
TEST_F(TreeExtraction, PlantedLinksAreNeverFollowed) {
  LUNDROVE_POSIX_ONLY(kNeedsSymlinks);
  fs::create_directory_symlink(outside_, out_ + "/maps");
  fs::create_symlink(root_.file("absent"), out_ + "/dangling");
  fs::create_symlink(outside_ + "/victim", out_ + "/tofile");
  fs::create_symlink(outside_ + "/victim", out_ + "/victim");
  fs::create_directory(out_ + "/deep");
  fs::create_directory_symlink("../../outside", out_ + "/deep/up");
  openWith({{"maps/victim", patternBytes(9, 1)},
            {"dangling/x", patternBytes(9, 2)},
            {"tofile/x", patternBytes(9, 3)},
            {"victim", patternBytes(9, 4)},
            {"deep/up/victim", patternBytes(9, 5)}});
  const ExtractionReport report = extract();
  ASSERT_EQ(report.failures.size(), 4u);
  for (const Failure& f : report.failures) {
    SCOPED_TRACE(f.path);
    EXPECT_EQ(f.kind, FailureKind::kCannotCreate);
    EXPECT_TRUE(f.osError == ELOOP || f.osError == ENOTDIR) << f.osError;
    EXPECT_NE(f.row, 3);
  }
  EXPECT_FALSE(fs::is_symlink(out_ + "/victim"));
  EXPECT_EQ(readBytes(out_ + "/victim"), files_[3].data);
  EXPECT_TRUE(fs::is_symlink(out_ + "/maps"));
  EXPECT_FALSE(fs::exists(root_.file("absent")));
  expectOutsideUntouched();
}

TEST_F(TreeExtraction, ExistingFilesAreReplacedOrKept) {
  openWith({{"a/old.txt", patternBytes(10, 1)}, {"new.txt", patternBytes(11, 2)}});
  fs::create_directory(out_ + "/a");
  writeFile(out_ + "/a/old.txt", textBytes("before"));
  for (const bool keepOld : {true, false}) {
    SCOPED_TRACE(keepOld ? "keep old files" : "replace");
    fs::remove(out_ + "/new.txt");
    ExtractionOptions options;
    options.keepOld = keepOld;
    const ExtractionReport report = extract(options);
    EXPECT_EQ(readBytes(out_ + "/new.txt"), files_[1].data);
    if (keepOld) {
      ASSERT_EQ(report.failures.size(), 1u);
      EXPECT_EQ(report.failures[0].row, 0);
      EXPECT_EQ(report.failures[0].osError, EEXIST);
      EXPECT_EQ(report.failures[0].path, "a/old.txt");
      EXPECT_EQ(readBytes(out_ + "/a/old.txt"), textBytes("before"));
    } else {
      EXPECT_TRUE(report.ok());
      EXPECT_EQ(readBytes(out_ + "/a/old.txt"), files_[0].data);
    }
  }
  EXPECT_EQ(folderNames(out_ + "/a"), std::vector<std::string>{"old.txt"});
}

// Two entries with one output (the same name twice, or names that differ
// only in their separators): both are reported, the later one stays. With
// keepOld too: a file this run wrote is not an old file.
// A replaced file keeps who may read it; a read-only one is not replaced.
TEST_F(TreeExtraction, ReplacedFilesKeepTheirPermissionsAndReadOnlyOnesStay) {
  LUNDROVE_POSIX_ONLY(
      "the permission bits kept are POSIX ones; Windows keeps only the read-only flag");
  openWith({{"private.txt", patternBytes(10, 1)}, {"locked.txt", patternBytes(11, 2)}});
  writeFile(out_ + "/private.txt", textBytes("old"));
  writeFile(out_ + "/locked.txt", textBytes("old"));
  fs::permissions(out_ + "/private.txt", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(out_ + "/locked.txt", fs::perms::owner_read | fs::perms::group_read);
  const ExtractionReport report = extract();
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].kind, FailureKind::kReadOnly);
  EXPECT_EQ(report.failures[0].row, 1);
  EXPECT_EQ(readBytes(out_ + "/private.txt"), files_[0].data);
  EXPECT_EQ(fs::status(out_ + "/private.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readBytes(out_ + "/locked.txt"), textBytes("old"));
}

TEST_F(TreeExtraction, EntriesWithTheSameOutputAreReportedAndTheLaterStays) {
  openWith({{"maps/a.bsp", patternBytes(5, 1)},
            {"other", patternBytes(5, 2)},
            {"maps\\a.bsp", patternBytes(6, 3)},
            {"maps/a.bsp", patternBytes(7, 4)}});
  for (const bool keepOld : {false, true}) {
    SCOPED_TRACE(keepOld ? "keep old files" : "replace");
    fs::remove_all(out_);
    fs::create_directory(out_);
    ExtractionOptions options;
    options.keepOld = keepOld;
    const ExtractionReport report = extract(options);
    EXPECT_TRUE(report.failures.empty());
    ASSERT_EQ(report.replaced.size(), 2u);
    EXPECT_EQ(report.replaced[0].row, 0);
    EXPECT_EQ(report.replaced[0].byRow, 2);
    EXPECT_EQ(report.replaced[1].row, 2);
    EXPECT_EQ(report.replaced[1].byRow, 3);
    EXPECT_EQ(report.replaced[1].path, "maps/a.bsp");
    EXPECT_EQ(readBytes(out_ + "/maps/a.bsp"), files_[3].data);
    EXPECT_EQ(folderNames(out_ + "/maps"), std::vector<std::string>{"a.bsp"});
  }
}

// However many threads copy, each row meets what the rows before it left,
// as one row at a time would: a file where a later row needs a folder stops
// that row, and a folder made for an earlier row stops a later file of its
// name. The rows of other names before them give the threads work.
TEST_F(TreeExtraction, AFileAndAFolderOfOneNameMeetInRowOrder) {
  const struct {
    const char* label;
    std::vector<std::string> names;
    FailureKind kind;
    int osError;
    bool aIsFolder;
  } cases[] = {
      {"file first", {"a", "a/b"}, FailureKind::kCannotCreate, ENOTDIR, false},
      {"folder first", {"a/b", "a"}, FailureKind::kWriteFailed, EISDIR, true},
  };
  constexpr int kOthers = 30;
  for (const auto& c : cases) {
    std::vector<StoredFile> files;
    for (int i = 0; i < kOthers; ++i) {
      files.push_back({"other" + std::to_string(i), patternBytes(100, static_cast<unsigned>(i))});
    }
    for (const std::string& name : c.names) {
      files.push_back({name, patternBytes(50, static_cast<unsigned>(files.size()))});
    }
    openWith(files);
    for (const unsigned threads : {1u, 8u}) {
      SCOPED_TRACE(testing::Message() << c.label << ", " << threads << " threads");
      fs::remove_all(out_);
      fs::create_directory(out_);
      ExtractionOptions options;
      options.threads = threads;
      const ExtractionReport report = extract(options);
      ASSERT_EQ(report.failures.size(), 1u);
      EXPECT_EQ(report.failures[0].row, kOthers + 1);
      EXPECT_EQ(report.failures[0].kind, c.kind);
      EXPECT_EQ(report.failures[0].osError, c.osError);
      EXPECT_EQ(report.failures[0].path, "a");
      EXPECT_EQ(report.filesWritten, kOthers + 1);
      EXPECT_EQ(fs::is_directory(out_ + "/a"), c.aIsFolder);
      EXPECT_EQ(readBytes(out_ + (c.aIsFolder ? "/a/b" : "/a")), files_[kOthers].data);
    }
  }
}

// More folders than a run holds open at once: the rows go out batch after
// batch. An output met again in a later batch is still known as this run's,
// the failures of the names and of the copies come in row order, and the
// progress grows to the total, told from the calling thread alone.
TEST_F(TreeExtraction, ManyFoldersGoOutBatchAfterBatchInRowOrder) {
  constexpr int kFolders = 600;
  std::vector<StoredFile> files;
  std::uint32_t total = 0;
  std::uint32_t copied = 0;  // the rows not written copy nothing
  std::vector<int> failedRows;
  for (int i = 0; i < kFolders; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, i % 50 == 7 ? "../d%03d/f" : "d%03d/f", i);
    files.push_back(
        {name, patternBytes(static_cast<std::size_t>(i % 13), static_cast<unsigned>(i))});
    total += static_cast<std::uint32_t>(i % 13);
    if (i % 50 == 7 || i == 13 || i == 413) {
      failedRows.push_back(i);
    } else {
      copied += static_cast<std::uint32_t>(i % 13);
    }
  }
  files.push_back({"d000/f", patternBytes(9, 999)});  // row 0's output again
  total += 9;
  copied += 9;
  openWith(files);
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    fs::remove_all(out_);
    fs::create_directory(out_);
    for (const char* old : {"d013", "d413"}) {
      fs::create_directory(out_ + "/" + old);
      writeFile(out_ + "/" + old + "/f", textBytes("old"));
    }
    std::vector<int> rows(files_.size());
    std::iota(rows.begin(), rows.end(), 0);
    ExtractionOptions options;
    options.keepOld = true;
    options.threads = threads;
    RecordingProgress recorder;
    const ExtractionReport report = extractRows(*state_, out_, rows, options, recorder);
    std::vector<int> rowsReported;
    for (const Failure& f : report.failures) {
      rowsReported.push_back(f.row);
    }
    EXPECT_EQ(rowsReported, failedRows);
    ASSERT_EQ(report.replaced.size(), 1u);
    EXPECT_EQ(report.replaced[0].row, 0);
    EXPECT_EQ(report.replaced[0].byRow, kFolders);
    EXPECT_EQ(report.filesWritten, kFolders + 1 - static_cast<int>(failedRows.size()));
    EXPECT_EQ(readBytes(out_ + "/d000/f"), files_[kFolders].data);
    EXPECT_EQ(readBytes(out_ + "/d413/f"), textBytes("old"));
    EXPECT_EQ(readBytes(out_ + "/d599/f"), files_[599].data);
    expectStepsUpTo(recorder.calls, total, copied);
    for (const std::thread::id id : recorder.threads) {
      EXPECT_EQ(id, std::this_thread::get_id());
    }
  }
}

TEST_F(TreeExtraction, TheOpenArchiveAndFoldersAtTheOutputAreLeftAlone) {
  openWith({{"arch.pak", patternBytes(4, 1)}, {"taken", patternBytes(4, 2)}});
  fs::create_directory(root_.file("taken"));
  writeFile(root_.file("taken/inner"), textBytes("inner"));
  SilentProgress progress;
  const ExtractionReport report =
      extractRows(*state_, root_.path(), {0, 1}, ExtractionOptions{}, progress);
  ASSERT_EQ(report.failures.size(), 2u);
  EXPECT_EQ(report.failures[0].kind, FailureKind::kOutputIsSource);
  EXPECT_EQ(report.failures[1].kind, FailureKind::kWriteFailed);
  EXPECT_EQ(report.failures[1].osError, EISDIR);
  EXPECT_EQ(readBytes(root_.file("arch.pak")), archive_);
  EXPECT_EQ(folderNames(root_.file("taken")), std::vector<std::string>{"inner"});
}

TEST_F(TreeExtraction, DamagedRowsAndAMissingFolderAreReported) {
  std::vector<std::byte> bytes = headerBytes(12, 3 * 64);
  append(bytes, recordBytes("short", 12 + 3 * 64, 50));  // 10 bytes follow
  append(bytes, recordBytes("empty", -5, 0));            // needs no byte
  append(bytes, recordBytes("negative", 12, -1));
  append(bytes, patternBytes(10, 8));
  writeFile(root_.file("arch.pak"), bytes);
  state_ = emptyState();
  openArchive(*state_, root_.file("arch.pak"));
  SilentProgress progress;
  const ExtractionReport report =
      extractRows(*state_, out_, {0, 1, 2, 7}, ExtractionOptions{}, progress);
  ASSERT_EQ(report.failures.size(), 3u);
  EXPECT_EQ(report.failures[0].kind, FailureKind::kSourceShort);
  EXPECT_EQ(report.failures[1].kind, FailureKind::kSourceShort);
  EXPECT_EQ(report.failures[1].row, 2);
  EXPECT_EQ(report.failures[2].kind, FailureKind::kNoSuchRow);
  EXPECT_EQ(readBytes(out_ + "/short"), patternBytes(10, 8));
  EXPECT_EQ(fs::file_size(out_ + "/empty"), 0u);

  const ExtractionReport nowhere =
      extractRows(*state_, root_.file("absent"), {0}, ExtractionOptions{}, progress);
  ASSERT_EQ(nowhere.failures.size(), 1u);
  EXPECT_EQ(nowhere.failures[0].osError, ENOENT);
  EXPECT_FALSE(fs::exists(root_.file("absent")));
}

// The sources of live rows are protected whatever the naming, as the open
// archive is: a row added from the folder extracted into, folders kept or
// flat, is reported and its file left alone.
TEST_F(TreeExtraction, ALiveRowsSourceIsNeverWrittenOnto) {
  openWith({{"first", patternBytes(4, 1)}});
  writeFile(out_ + "/added.bin", patternBytes(11, 5));
  addFile(*state_, out_ + "/added.bin");
  for (const OutputNaming naming : {OutputNaming::kFoldersKept, OutputNaming::kFileTitle}) {
    ExtractionOptions options;
    options.naming = naming;
    SilentProgress progress;
    const ExtractionReport report = extractRows(*state_, out_, {0, 1}, options, progress);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].kind, FailureKind::kOutputIsSource);
    EXPECT_EQ(report.failures[0].row, 1);
    EXPECT_EQ(readBytes(out_ + "/added.bin"), patternBytes(11, 5));
    EXPECT_EQ(readBytes(out_ + "/first"), files_[0].data);
  }
}

// Names that differ only in case are two files on this volume: an old
// "a.txt" met after this run wrote "A.txt" is an old file, kept with
// keepOld and replaced without a word otherwise, never taken for the
// output of the earlier row.
TEST_F(TreeExtraction, AnOldFileOfAnotherCaseIsNoOutputOfThisRun) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows folders ignore case: A.txt and a.txt are one file there";
#endif
  openWith({{"A.txt", patternBytes(5, 1)}, {"a.txt", patternBytes(6, 2)}});
  for (const bool keepOld : {true, false}) {
    SCOPED_TRACE(keepOld ? "keep old files" : "replace");
    fs::remove_all(out_);
    fs::create_directory(out_);
    writeFile(out_ + "/a.txt", textBytes("old"));
    ExtractionOptions options;
    options.keepOld = keepOld;
    const ExtractionReport report = extract(options);
    EXPECT_TRUE(report.replaced.empty());
    EXPECT_EQ(readBytes(out_ + "/A.txt"), files_[0].data);
    if (keepOld) {
      ASSERT_EQ(report.failures.size(), 1u);
      EXPECT_EQ(report.failures[0].row, 1);
      EXPECT_EQ(report.failures[0].osError, EEXIST);
      EXPECT_EQ(readBytes(out_ + "/a.txt"), textBytes("old"));
    } else {
      EXPECT_TRUE(report.ok());
      EXPECT_EQ(readBytes(out_ + "/a.txt"), files_[1].data);
    }
  }
}

// Each name that gives no output comes with its reason, in row order.
TEST_F(TreeExtraction, UnusableNamesAreReportedWithTheirReason) {
  openWith({{"ok.txt", patternBytes(2)},
            {"../up", patternBytes(2)},
            {"fine/x", patternBytes(2)},
            {"/abs", patternBytes(2)},
            {"bad\x81", patternBytes(2)}});
  const ExtractionReport report = extract();
  std::vector<std::pair<int, NameProblem>> reasons;
  for (const UnusableName& u : report.unusableNames) {
    reasons.emplace_back(u.row, u.refusal.problem);
  }
  const std::vector<std::pair<int, NameProblem>> expected = {{1, NameProblem::kDotDotPart},
                                                             {3, NameProblem::kAbsolute},
                                                             {4, NameProblem::kNotWindows1252}};
  EXPECT_EQ(reasons, expected);
  std::vector<std::pair<int, FailureKind>> failures;
  for (const Failure& f : report.failures) {
    failures.emplace_back(f.row, f.kind);
  }
  const std::vector<std::pair<int, FailureKind>> expectedFailures = {
      {1, FailureKind::kUnusableTitle},
      {3, FailureKind::kUnusableTitle},
      {4, FailureKind::kNameNotRepresentable}};
  EXPECT_EQ(failures, expectedFailures);
  EXPECT_EQ(report.filesWritten, 2);
}

}  // namespace
}  // namespace lundrove::engine
