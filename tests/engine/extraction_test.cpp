/*
 * Runs extractAll and extractRow on small archives built in a temporary folder and checks the
 * files left on disk against the report returned. A test writes a.pak, opens it into an
 * ArchiveState and may then add, remove or damage rows; the extraction reads that state and names
 * rows by index in its failures and replacements. Archive rows keep their index, even after a
 * removal, and added files come after them, so expected row numbers follow from the order of these
 * calls. Progress objects passed in either record the calls for comparison or look at the outputs
 * while the copy runs.
 */
#include "engine/extraction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/block_copy.h"
#include "engine/rebuild.h"
#include "tests/engine/copy_test_support.h"
#include "tests/posix_only.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Code = RecordingProgress::Call;

// Keeps the report's order and duplicates, so one comparison with a list checks the number of
// failures, their kinds and the order they were reported in.
std::vector<FailureKind> kindsOf(const ExtractionReport& report) {
  std::vector<FailureKind> kinds;
  for (const Failure& f : report.failures) {
    kinds.push_back(f.kind);
  }
  return kinds;
}

// An open archive "a.pak" in `folder` holding `files`.
std::unique_ptr<ArchiveState> openedArchive(const TempFolder& folder,
                                            const std::vector<StoredFile>& files) {
  // The archive has to be on disk before it is opened. It stays beside the outputs, which is why
  // listings of the folder's root expect "a.pak".
  writeFile(folder.file("a.pak"), directoryAtEndArchive(files));
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  return state;
}

// A title is what follows the last separator, slash or backslash alike: "maps/start.bsp" becomes
// start.bsp and "sound\hit.wav" becomes hit.wav, with no subfolder made.
TEST(ExtractAll, WritesEveryLiveRowFlatUnderItsTitle) {
  TempFolder folder;
  fs::create_directory(folder.file("out"));
  const std::vector<std::byte> start = patternBytes(300, 1);
  const std::vector<std::byte> sound = patternBytes(20, 2);
  const std::vector<std::byte> added = patternBytes(9, 3);
  auto state = openedArchive(folder, {{"maps/start.bsp", start},
                                      {"gone.txt", patternBytes(4)},
                                      {"sound\\hit.wav", sound},
                                      {"empty.dat", {}}});
  // Removing row 1 leaves four live rows: 0, 2 and 3 from the archive and the added file as row 4.
  removeRow(*state, 1);
  writeFile(folder.file("added.bin"), added);
  addFile(*state, folder.file("added.bin"));

  RecordingProgress progress;
  const ExtractionReport report = extractAll(*state, folder.file("out/"), progress);
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(report.filesWritten, 4);
  EXPECT_EQ(folderNames(folder.file("out")),
            (std::vector<std::string>{"added.bin", "empty.dat", "hit.wav", "start.bsp"}));
  EXPECT_EQ(readBytes(folder.file("out/start.bsp")), start);
  EXPECT_EQ(readBytes(folder.file("out/hit.wav")), sound);
  EXPECT_EQ(readBytes(folder.file("out/added.bin")), added);
  EXPECT_TRUE(readBytes(folder.file("out/empty.dat")).empty());

  // The removed row's 4 bytes are not part of the work and the empty row adds none, so the steps
  // run up to 300 + 20 + 9 = 329.
  const auto total = static_cast<std::uint32_t>(start.size() + sound.size() + added.size());
  expectStepsUpTo(progress.calls, total, total);
}

// Many rows spread over threads: titles that come back (some only in case)
// leave the later row's bytes, every failure is listed in row order, and the
// progress is told only from the calling thread and ends on the total.
TEST(ExtractAll, RowsOnSeveralThreadsKeepTheOrderOfTheirPromises) {
#if defined(_WIN32)
  GTEST_SKIP() << "T7.bin and t7.bin are two files here: Windows folders ignore case";
#endif
  TempFolder folder;
  fs::create_directory(folder.file("out"));
  // The tests on i % 5 and i % 24 repeat together every 120 rows, so 240 rows go through each
  // combination twice.
  constexpr int kRows = 240;
  std::vector<StoredFile> files;
  std::uint32_t total = 0;  // every live row counts, written or not
  std::uint32_t done = 0;
  for (int i = 0; i < kRows; ++i) {
    std::string name = "d" + std::to_string(i) + "/t" + std::to_string(i % 12) + ".bin";
    // The check for multiples of five has to come first. Rows 115 and 235 also satisfy i % 24 ==
    // 19, and they are meant to be rows without a title, not T7.bin; the expected lists below skip
    // them in the same order.
    if (i % 5 == 0) {
      name = "bad/";  // no title
    } else if (i % 24 == 19) {
      name = "d/T7.bin";  // the same file as t7.bin where case does not count
    }
    // Each row gets a length of its own, 100 + 37 * i, so bytes that end up under the wrong title
    // cannot compare equal.
    files.push_back(
        {name, patternBytes(static_cast<std::size_t>(100 + i * 37), static_cast<unsigned>(i))});
    total += static_cast<std::uint32_t>(files.back().data.size());
    // Rows without a title count in the total but never in the bytes done, as nothing of theirs is
    // copied.
    if (name != "bad/") {
      done += static_cast<std::uint32_t>(files.back().data.size());
    }
  }
  auto state = openedArchive(folder, files);
  // A live added row whose file is gone fails where it stands in the order.
  writeFile(folder.file("gone.bin"), patternBytes(3));
  // The archive holds rows 0 to 239, so this file becomes row kRows, the last one, and its failure
  // is expected at the end of the list.
  addFile(*state, folder.file("gone.bin"));
  fs::remove(folder.file("gone.bin"));

  RecordingProgress progress;
  const ExtractionReport report = extractAll(*state, folder.file("out/"), progress);

  // The 3 bytes of gone.bin were counted when it was added, so they belong to the total. They are
  // left out of the bytes done because its source can no longer be opened.
  expectStepsUpTo(progress.calls, total + 3, done);
  // A reporter may therefore keep plain state without a lock, although the rows themselves are
  // copied on other threads.
  for (const std::thread::id id : progress.threads) {
    EXPECT_EQ(id, std::this_thread::get_id());
  }
  std::vector<int> failedRows;
  for (const Failure& f : report.failures) {
    failedRows.push_back(f.row);
  }
  std::vector<int> expectedRows;
  // Rows 0, 5, 10 and so on up to 235 have no title. Threads finish in no fixed order, so an exact
  // match shows that the report is put into row order.
  for (int i = 0; i < kRows; i += 5) {
    expectedRows.push_back(i);
  }
  expectedRows.push_back(kRows);
  EXPECT_EQ(failedRows, expectedRows);
  EXPECT_EQ(report.failures.back().kind, FailureKind::kCannotOpen);
  // Every row written over by a later one of its title, in the later row's
  // order, each naming the row written just before it under that title.
  std::vector<int> lastOfTitle(13, -1);
  std::vector<Replacement> expectedReplaced;
  for (int i = 0; i < kRows; ++i) {
    if (i % 5 == 0) {
      continue;
    }
    // Slot 12 stands for T7.bin and slots 0 to 11 for t0.bin to t11.bin. Row 7 fills slot 7 and
    // row 19 slot 12; row 31 then replaces row 7, and row 43 replaces row 19. A row is paired with
    // the one just before it in its slot, not with the first of that title.
    const int key = i % 24 == 19 ? 12 : i % 12;
    if (lastOfTitle[static_cast<std::size_t>(key)] >= 0) {
      const std::string title = i % 24 == 19 ? "T7.bin" : "t" + std::to_string(i % 12) + ".bin";
      expectedReplaced.push_back(
          {lastOfTitle[static_cast<std::size_t>(key)], i, folder.file("out/" + title)});
    }
    lastOfTitle[static_cast<std::size_t>(key)] = i;
  }
  EXPECT_EQ(report.replaced, expectedReplaced);
  // Works out the surviving row again from the names alone, apart from the slots above. For t = 7
  // the T7.bin rows have to be left out, since i % 12 is 7 for them too.
  for (int t = 0; t < 12; ++t) {
    int last = -1;
    for (int i = 0; i < kRows; ++i) {
      if (i % 5 != 0 && i % 12 == t && files[static_cast<std::size_t>(i)].name != "d/T7.bin") {
        last = i;
      }
    }
    SCOPED_TRACE(t);
    EXPECT_EQ(readBytes(folder.file("out/t" + std::to_string(t) + ".bin")),
              files[static_cast<std::size_t>(last)].data);
  }
  // Row 235 would be the last by its number but has no title, so the bytes expected in T7.bin are
  // those of row 211.
  int lastUpper = -1;
  for (int i = 0; i < kRows; ++i) {
    if (files[static_cast<std::size_t>(i)].name == "d/T7.bin") {
      lastUpper = i;
    }
  }
  EXPECT_EQ(readBytes(folder.file("out/T7.bin")), files[static_cast<std::size_t>(lastUpper)].data);
}

// The folder is joined to the title with a separator where it lacks one, except that an empty
// folder means the current one and must not turn into the root.
TEST(ExtractAll, FolderWithoutSeparatorAndEmptyFolderBothWork) {
  TempFolder folder;
  fs::create_directory(folder.file("out"));
  auto state = openedArchive(folder, {{"a.txt", patternBytes(5)}});
  SilentProgress progress;
  EXPECT_TRUE(extractAll(*state, folder.file("out"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("out/a.txt")), patternBytes(5));

  // The current folder belongs to the whole process. It is put back right after the call, so that
  // later tests do not run inside a temporary folder that is gone by then.
  const fs::path before = fs::current_path();
  fs::current_path(folder.file("out"));
  // Without this, the file left by the first extraction would satisfy the last check even if the
  // second one wrote nothing.
  fs::remove("a.txt");
  const ExtractionReport report = extractAll(*state, "", progress);
  fs::current_path(before);
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(readBytes(folder.file("out/a.txt")), patternBytes(5));
}

// Being replaced is not a failure: ok() stays true and the loss of row 0 shows only in the
// replaced list. The later row is the shorter one, 3 bytes against 8, so any rest of the earlier
// file would show.
TEST(ExtractAll, SameTitleTwiceKeepsTheLaterRowAndReportsTheEarlierOne) {
  TempFolder folder;
  fs::create_directory(folder.file("out"));
  auto state =
      openedArchive(folder, {{"one/x.txt", patternBytes(8, 1)}, {"two/x.txt", patternBytes(3, 2)}});
  SilentProgress progress;
  const ExtractionReport report = extractAll(*state, folder.file("out/"), progress);
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(folderNames(folder.file("out")), std::vector<std::string>{"x.txt"});
  EXPECT_EQ(readBytes(folder.file("out/x.txt")), patternBytes(3, 2));
  const std::vector<Replacement> expected = {{0, 1, folder.file("out/x.txt")}};
  EXPECT_EQ(report.replaced, expected);
}

#if defined(_WIN32)
// Fixed by platform, not probed in the folder itself. It decides whether X.txt and x.txt are one
// output in the last case of the next test.
constexpr bool kCaseBlindFolders = true;
#else
constexpr bool kCaseBlindFolders = false;
#endif

// The replaced list speaks of rows of one run that share an output; a file that stood there before
// is overwritten without an entry.
TEST(ExtractAll, OnlyAnOutputThisRunWroteCountsAsReplaced) {
  struct Case {
    const char* what;
    std::vector<StoredFile> files;
    bool outputAlreadyThere;                    // out/x.txt stands before the run
    std::vector<std::pair<int, int>> replaced;  // row, by row
  };
  // In the case of three rows, the old x.txt gives no entry when row 0 replaces it. Row 1 then
  // replaces row 0 and row 2 replaces row 1, which gives {0, 1} and {1, 2} and not {0, 2}.
  const std::vector<Case> cases = {
      {"different titles", {{"x.txt", patternBytes(2)}, {"y.txt", patternBytes(2)}}, false, {}},
      {"a file from before the run", {{"x.txt", patternBytes(2)}}, true, {}},
      {"three rows, one title",
       {{"a/x.txt", patternBytes(1)}, {"b/x.txt", patternBytes(2)}, {"x.txt", patternBytes(3)}},
       true,
       {{0, 1}, {1, 2}}},
      // Where case counts, the old x.txt met after this run wrote X.txt is
      // an old file; where it does not, X.txt is what x.txt replaces.
      {"titles that differ in case, an old file of the later one's",
       {{"X.txt", patternBytes(1)}, {"x.txt", patternBytes(2)}},
       true,
       kCaseBlindFolders ? std::vector<std::pair<int, int>>{{0, 1}}
                         : std::vector<std::pair<int, int>>{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    fs::create_directory(folder.file("out"));
    if (c.outputAlreadyThere) {
      writeFile(folder.file("out/x.txt"), patternBytes(9));
    }
    auto state = openedArchive(folder, c.files);
    SilentProgress progress;
    const ExtractionReport report = extractAll(*state, folder.file("out"), progress);
    // The path is dropped so that the table can list plain pairs of row numbers; other tests
    // compare the whole Replacement.
    std::vector<std::pair<int, int>> replaced;
    for (const Replacement& r : report.replaced) {
      replaced.emplace_back(r.row, r.byRow);
    }
    EXPECT_EQ(replaced, c.replaced);
  }

  // A later row of the same title whose source is gone writes nothing: the
  // earlier row's file stays and is not reported.
  TempFolder folder;
  fs::create_directory(folder.file("out"));
  auto state = openedArchive(folder, {{"x.txt", patternBytes(2)}});
  fs::create_directory(folder.file("in"));
  writeFile(folder.file("in/x.txt"), patternBytes(5));
  // The title of an added file comes from its path, so "in/x.txt" makes row 1 share the output of
  // row 0.
  addFile(*state, folder.file("in/x.txt"));
  fs::remove(folder.file("in/x.txt"));
  SilentProgress progress;
  const ExtractionReport report = extractAll(*state, folder.file("out"), progress);
  EXPECT_EQ(report.failures.size(), 1u);
  EXPECT_TRUE(report.replaced.empty());
  EXPECT_EQ(readBytes(folder.file("out/x.txt")), patternBytes(2));
}

// A row refused for its name must not stop the rows after it, so a good row stands at each end of
// the table.
TEST(ExtractAll, RowsWithoutAUsableNameAreReportedAndTheOthersWritten) {
  TempFolder folder;
  // A deep output folder, so that a title of a few dozen characters takes
  // the path past the 259 characters asked for (the window's limit).
  // 230 characters whatever the length of the temporary folder's path.
  const std::string base = folder.file("");
  // Keeps the unsigned subtraction below from wrapping. A base of 119 characters still leaves 230
  // - 119 - 102 = 9 for the second folder name, while one above 128 would ask for a huge string.
  ASSERT_LT(base.size(), 120u) << "temporary folder path too long for this test";
  const std::string out =
      base + std::string(100, 'd') + "/" + std::string(230 - base.size() - 102, 'e') + "/";
  fs::create_directories(out);
  // One character too many: 259 - 230 + 1 = 30, which makes the whole path 260 long. The check
  // after it makes sure the title still fits the 56-byte name field, since a cut name would give a
  // shorter path.
  const std::string longTitle(259 - out.size() + 1, 'L');
  ASSERT_LE(longTitle.size(), 56u) << "temporary folder path too long for this test";
  const struct {
    std::string name;
    FailureKind kind;
  } cases[] = {
      {"", FailureKind::kUnusableTitle},
      {"maps/", FailureKind::kUnusableTitle},
      {".", FailureKind::kUnusableTitle},
      {"sub/..", FailureKind::kUnusableTitle},
      {"bell\x07.txt", FailureKind::kUnusableTitle},
      {"undefined\x81.txt", FailureKind::kNameNotRepresentable},
      {longTitle, FailureKind::kPathTooLong},
  };
  std::vector<StoredFile> files = {{"first.txt", patternBytes(2)}};
  for (const auto& c : cases) {
    files.push_back({c.name, patternBytes(4)});
  }
  files.push_back({"last.txt", patternBytes(3)});
  auto state = openedArchive(folder, files);

  SilentProgress progress;
  const ExtractionReport report = extractAll(*state, out, 259, progress);
  // Has to stop the test on a mismatch, because the loop below indexes the failures by case.
  ASSERT_EQ(report.failures.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(report.failures[i].kind, cases[i].kind);
    // Row 0 is first.txt, so case i stands at row i + 1.
    EXPECT_EQ(report.failures[i].row, static_cast<int>(i + 1));
  }
  // Besides the two good files there must be no trace of the refused names, neither in the output
  // folder nor further up, where a title such as ".." could lead.
  EXPECT_EQ(folderNames(out), (std::vector<std::string>{"first.txt", "last.txt"}));
  EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"a.pak", std::string(100, 'd')}));
}

// A name of 56 bytes fills its field in the record and leaves no zero to end it. Reading on to the
// next zero would take in the bytes of the position that follows.
TEST(ExtractAll, FiftySixByteNameExtractsUnderAllItsCharacters) {
  TempFolder folder;
  fs::create_directory(folder.file("out"));
  const std::string name(56, 'q');
  auto state = openedArchive(folder, {{name, patternBytes(6)}});
  SilentProgress progress;
  EXPECT_TRUE(extractAll(*state, folder.file("out/"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("out/" + name)), patternBytes(6));
}

TEST(ExtractAll, OutputThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
  TempFolder folder;
  fs::create_directory(folder.file("out"));
  // A folder cannot be replaced by a file, so row 0 fails at its output while row 1 is still
  // written beside it.
  fs::create_directory(folder.file("out/b.txt"));  // a folder where a file should go
  auto state = openedArchive(folder, {{"b.txt", patternBytes(2)}, {"c.txt", patternBytes(3)}});
  SilentProgress progress;
  // With the output folder missing, each row gets a failure of its own; the run does not end with
  // a single one for the folder.
  const ExtractionReport missing = extractAll(*state, folder.file("nowhere/"), progress);
  EXPECT_EQ(kindsOf(missing),
            (std::vector<FailureKind>{FailureKind::kCannotCreate, FailureKind::kCannotCreate}));

  const ExtractionReport report = extractAll(*state, folder.file("out/"), progress);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].row, 0);
  EXPECT_EQ(report.failures[0].path, folder.file("out/b.txt"));
  EXPECT_EQ(readBytes(folder.file("out/c.txt")), patternBytes(3));
  // b.txt is still the folder made above, and no temporary file is left from the attempt to put a
  // file in its place.
  EXPECT_EQ(folderNames(folder.file("out")), (std::vector<std::string>{"b.txt", "c.txt"}));
}

TEST(ExtractDamaged, ShortSourcesYieldOnlyTheBytesTheyHold) {
  TempFolder folder;
  fs::create_directory(folder.file("out"));
  // a.pak: header, 3 bytes of data, then two records. "inside" is whole;
  // "tail" starts inside the file and runs past its end; "beyond" starts
  // after the end.
  const std::vector<std::byte> data = patternBytes(3);
  // The directory starts at 12 + 3 = 15 and holds three records of 64 bytes, so the file ends at
  // 15 + 192 = 207.
  std::vector<std::byte> archive = headerBytes(15, 3 * 64);
  append(archive, data);
  append(archive, recordBytes("inside", 12, 3));
  append(archive, recordBytes("tail", 13 + 64, 200));
  append(archive, recordBytes("beyond", 100000, 10));
  writeFile(folder.file("a.pak"), archive);
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  writeFile(folder.file("added.bin"), patternBytes(50, 4));
  addFile(*state, folder.file("added.bin"));
  // Cut after it was added, so the row still claims 50 bytes while its source holds 20.
  fs::resize_file(folder.file("added.bin"), 20);

  RecordingProgress progress;
  const ExtractionReport report = extractAll(*state, folder.file("out/"), progress);
  // Row 0 is whole and gives no failure; the three listed are tail, beyond and the added file, in
  // row order. A short row is reported and yet leaves a file with the bytes that were there.
  EXPECT_EQ(kindsOf(report),
            (std::vector<FailureKind>{FailureKind::kSourceShort, FailureKind::kSourceShort,
                                      FailureKind::kSourceShort}));
  EXPECT_EQ(report.failures[2].path, folder.file("added.bin"));
  EXPECT_EQ(readBytes(folder.file("out/inside")), data);
  // The row "tail" claims bytes 77 to 277 and the file ends at 207, so 130 bytes remain. They come
  // out of the directory itself, which the extraction copies like any other data.
  const std::vector<std::byte> tail(archive.begin() + 13 + 64, archive.end());
  EXPECT_EQ(readBytes(folder.file("out/tail")), tail);
  EXPECT_TRUE(readBytes(folder.file("out/beyond")).empty());
  const std::vector<std::byte> added = patternBytes(50, 4);
  EXPECT_EQ(readBytes(folder.file("out/added.bin")),
            std::vector<std::byte>(added.begin(), added.begin() + 20));
  const std::uint32_t copied = static_cast<std::uint32_t>(3 + tail.size() + 20);
  ASSERT_FALSE(progress.calls.empty());
  // The last call is the end of the progress, so the final count is the one before it: 3 + 130 +
  // 20 = 153, the bytes really copied and not the lengths the rows claim.
  EXPECT_EQ(progress.calls[progress.calls.size() - 2], (advancedTo(copied)));
}

// Outputs that are the open archive or a live row's source are skipped and
// left untouched, however the output path reaches them.
TEST(ExtractOutput, NeverWritesOntoTheArchiveOrALiveSource) {
  // The two enums span the table: which file is at risk, and by which path the output reaches it.
  // A hard link shares no name with its victim, so comparing paths would not find it.
  enum class Target { kArchive, kAddedSource };
  enum class Via { kSameName, kHardLink, kSymlink };
  const struct {
    const char* label;
    Target target;
    Via via;
  } cases[] = {
      {"archive by name", Target::kArchive, Via::kSameName},
      {"archive through a hard link", Target::kArchive, Via::kHardLink},
      {"archive through a symlink", Target::kArchive, Via::kSymlink},
      {"added source by name", Target::kAddedSource, Via::kSameName},
      {"added source through a hard link", Target::kAddedSource, Via::kHardLink},
      {"added source through a symlink", Target::kAddedSource, Via::kSymlink},
  };
  for (const auto& c : cases) {
    if (c.via == Via::kSymlink && !kSymlinksAvailable) {
      continue;
    }
    SCOPED_TRACE(c.label);
    TempFolder folder;
    auto state = openedArchive(folder, {{"x.bin", patternBytes(7)}});
    writeFile(folder.file("add.bin"), patternBytes(11, 5));
    addFile(*state, folder.file("add.bin"));
    const std::string victim = folder.file(c.target == Target::kArchive ? "a.pak" : "add.bin");
    std::string out = victim;
    if (c.via == Via::kHardLink) {
      out = folder.file("hard");
      fs::create_hard_link(victim, out);
    } else if (c.via == Via::kSymlink) {
      out = folder.file("soft");
      fs::create_symlink(victim, out);
    }
    // Taken once the link is in place, so that the listing afterwards has to contain the link as
    // well and shows a leftover temporary at once.
    const std::vector<std::byte> before = readBytes(victim);
    const std::vector<std::string> namesBefore = folderNames(folder.path());

    RecordingProgress progress;
    // Row 0 has its data in the archive and row 1 in add.bin. Both are tried on each victim,
    // because an output is refused when it is the source of any live row, not just of the row
    // being extracted.
    for (int row : {0, 1}) {
      const ExtractionReport report = extractRow(*state, row, out, progress);
      EXPECT_EQ(kindsOf(report), std::vector<FailureKind>{FailureKind::kOutputIsSource});
    }
    EXPECT_EQ(readBytes(victim), before);
    EXPECT_EQ(folderNames(folder.path()), namesBefore);
    // The link stays a link here. One that leads to an unrelated file is replaced instead, as
    // SymlinkAtTheOutputIsReplacedNotWrittenThrough shows.
    if (c.via == Via::kSymlink) {
      EXPECT_TRUE(fs::is_symlink(out));
    }
  }
}

// The output path of row 1 is the very file it would be read from. Only that row is refused; row 0
// is written into the same folder.
TEST(ExtractOutput, AddedFileExtractedIntoItsOwnFolderIsLeftAlone) {
  TempFolder folder;
  auto state = openedArchive(folder, {{"x.bin", patternBytes(7)}});
  writeFile(folder.file("add.bin"), patternBytes(11, 5));
  addFile(*state, folder.file("add.bin"));
  SilentProgress progress;
  const ExtractionReport report = extractAll(*state, folder.path(), progress);
  ASSERT_EQ(kindsOf(report), std::vector<FailureKind>{FailureKind::kOutputIsSource});
  EXPECT_EQ(report.failures[0].row, 1);
  EXPECT_EQ(readBytes(folder.file("add.bin")), patternBytes(11, 5));
  EXPECT_EQ(readBytes(folder.file("x.bin")), patternBytes(7));
}

// The new file takes the place of the link, and the file the link leads to keeps its 30 bytes.
TEST(ExtractOutput, SymlinkAtTheOutputIsReplacedNotWrittenThrough) {
  LUNDROVE_POSIX_ONLY(kNeedsSymlinks);
  TempFolder folder;
  auto state = openedArchive(folder, {{"x.bin", patternBytes(7)}});
  writeFile(folder.file("elsewhere"), patternBytes(30, 9));
  fs::create_symlink(folder.file("elsewhere"), folder.file("out.bin"));
  SilentProgress progress;
  EXPECT_TRUE(extractRow(*state, 0, folder.file("out.bin"), progress).ok());
  EXPECT_FALSE(fs::is_symlink(folder.file("out.bin")));
  EXPECT_EQ(readBytes(folder.file("out.bin")), patternBytes(7));
  EXPECT_EQ(readBytes(folder.file("elsewhere")), patternBytes(30, 9));
}

// The old file is longer, 100 bytes against 7, so writing over it in place without cutting it
// would leave a tail of old bytes.
TEST(ExtractOutput, ExistingFileIsReplacedWholeAndNoTemporaryRemains) {
  TempFolder folder;
  auto state = openedArchive(folder, {{"x.bin", patternBytes(7)}});
  writeFile(folder.file("out.bin"), patternBytes(100, 3));
  SilentProgress progress;
  EXPECT_TRUE(extractRow(*state, 0, folder.file("out.bin"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("out.bin")), patternBytes(7));
  EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"a.pak", "out.bin"}));
}

// A copy that fails leaves nothing new under the output name: a fresh output
// is removed, an existing one keeps its bytes.
TEST(ExtractOutput, FailedCopyLeavesNoHalfWrittenFile) {
  LUNDROVE_POSIX_ONLY(
      "the failing read comes from a folder opened as a file, which only POSIX allows");
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "existing output" : "fresh output");
    TempFolder folder;
    auto state = openedArchive(folder, {{"x.bin", patternBytes(7)}});
    writeFile(folder.file("add.bin"), patternBytes(11, 5));
    // Added while it is still an ordinary file, so the row has a length of 11 and the failure
    // comes only when the extraction reads it.
    addFile(*state, folder.file("add.bin"));
    // The source turns into a link to this process's memory: a regular file
    // that opens, but whose first bytes cannot be read.
    fs::remove(folder.file("add.bin"));
    fs::create_symlink("/proc/self/mem", folder.file("add.bin"));
    fs::create_directory(folder.file("out"));
    if (existing) {
      writeFile(folder.file("out/add.bin"), patternBytes(3, 1));
    }
    SilentProgress progress;
    const ExtractionReport report = extractAll(*state, folder.file("out"), progress);
    ASSERT_EQ(kindsOf(report), std::vector<FailureKind>{FailureKind::kReadFailed});
    // A failed read names the source it came from; the output path would send the user to the
    // wrong file.
    EXPECT_EQ(report.failures[0].path, folder.file("add.bin"));
    // The one file written is x.bin, as the failed row does not count even where an older add.bin
    // stands under its name.
    EXPECT_EQ(report.filesWritten, 1);
    const std::vector<std::string> expected =
        existing ? std::vector<std::string>{"add.bin", "x.bin"} : std::vector<std::string>{"x.bin"};
    EXPECT_EQ(folderNames(folder.file("out")), expected);
    if (existing) {
      EXPECT_EQ(readBytes(folder.file("out/add.bin")), patternBytes(3, 1));
    }
  }
}

// Watches the output names while the copy runs: after every block, each must
// be absent, hold its old bytes or all of its new ones, never a part. A name
// that cannot be opened at that instant shows no bytes at all: on Windows an
// open made while the extraction's own handles are on the new file (as it
// gets its name) is refused by the sharing rules.
class OutputWatcher final : public ProgressReporter {
 public:
  struct Watched {
    std::string path;
    std::vector<std::byte> complete;
  };
  OutputWatcher(std::vector<Watched> watched, std::vector<std::byte> old)
      : watched_(std::move(watched)), old_(std::move(old)) {}
  void begin(std::uint32_t) override {}
  void end() override {}
  // Progress is told from the thread that called extractAll, so the count needs no lock. The names
  // are looked at between steps, while files are still being written.
  void advanceTo(std::uint32_t) override {
    for (const Watched& w : watched_) {
      const std::optional<std::vector<std::byte>> now = bytesIfItOpens(w.path);
      // An absent file gives no value and passes. Anything else must equal the old or the complete
      // bytes in full, so an empty or cut file counts as a partial sighting.
      if (now && *now != old_ && *now != w.complete) {
        ++partialSightings;
      }
    }
  }
  int partialSightings = 0;

 private:
  std::vector<Watched> watched_;
  std::vector<std::byte> old_;
};

TEST(ExtractOutput, NoPartOfANewFileIsEverVisibleUnderItsName) {
  for (const bool existing : {false, true}) {
#if defined(_WIN32)
    if (existing) {
      continue;  // the watcher's open file, shared without delete, keeps Windows from replacing it
    }
#endif
    SCOPED_TRACE(existing ? "existing output" : "fresh output");
    TempFolder folder;
    // Large enough for several copy blocks per file.
    const std::vector<std::byte> big1 = patternBytes(3 * 1024 * 1024, 1);
    // The odd 5 bytes make the last block a short one, and the two files differ in length and
    // pattern, so one cannot pass for the other.
    const std::vector<std::byte> big2 = patternBytes(2 * 1024 * 1024 + 5, 2);
    auto state = openedArchive(folder, {{"big1.bin", big1}, {"big2.bin", big2}});
    fs::create_directory(folder.file("out"));
    const std::vector<std::byte> old = patternBytes(10, 7);
    if (existing) {
      writeFile(folder.file("out/big1.bin"), old);
      writeFile(folder.file("out/big2.bin"), old);
    }
    OutputWatcher watcher(
        {{folder.file("out/big1.bin"), big1}, {folder.file("out/big2.bin"), big2}}, old);
    const ExtractionReport report = extractAll(*state, folder.file("out"), watcher);
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(watcher.partialSightings, 0);
    EXPECT_EQ(readBytes(folder.file("out/big2.bin")), big2);
    EXPECT_EQ(folderNames(folder.file("out")), (std::vector<std::string>{"big1.bin", "big2.bin"}));
  }
}

TEST(ExtractRow, CopiesTheRowAndReportsItsProgress) {
  TempFolder folder;
  // Ten bytes more than one step of the system's copy, so at least two steps are reported and the
  // last one is short.
  const std::size_t big = kKernelCopyStep + 10;
  auto state = openedArchive(folder, {{"small", patternBytes(5)}, {"big", patternBytes(big, 2)}});
  RecordingProgress progress;
  EXPECT_TRUE(extractRow(*state, 1, folder.file("big.out"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("big.out")), patternBytes(big, 2));
#if defined(_WIN32)
  const std::size_t step = kCopyBlockSize;  // Windows copies through memory only
#else
  const std::size_t step = kKernelCopyStep;
#endif
  std::vector<Code> expected = {begun(static_cast<std::uint32_t>(big))};
  // Whole steps strictly below the length; the final step is added after the loop, so a length
  // that is an exact multiple would not be listed twice. With the step at kKernelCopyStep the list
  // is begin, one full step, the whole length and end.
  for (std::size_t done = step; done < big; done += step) {
    expected.push_back(advancedTo(static_cast<std::uint32_t>(done)));
  }
  expected.push_back(advancedTo(static_cast<std::uint32_t>(big)));
  expected.push_back(ended());
  EXPECT_EQ(progress.calls, expected);
}

TEST(ExtractRow, IndexOutsideTheTableReadsNothing) {
  TempFolder folder;
  auto state = openedArchive(folder, {{"x", patternBytes(5)}});
  // The table has one row, so index 1 is the first past its end. The others catch a negative index
  // and sums that would overflow.
  for (int index : {-1, 1, 8000, INT32_MAX}) {
    SCOPED_TRACE(index);
    RecordingProgress progress;
    const ExtractionReport report = extractRow(*state, index, folder.file("out"), progress);
    ASSERT_EQ(kindsOf(report), std::vector<FailureKind>{FailureKind::kNoSuchRow});
    EXPECT_EQ(report.failures[0].row, index);
    // The index is checked before the progress begins: not even a begin call is made, so a
    // caller's progress display has nothing to close.
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_FALSE(fs::exists(folder.file("out")));
  }
}

TEST(ExtractRow, DeletedRowStillExtractsUntilARebuildDropsIt) {
  TempFolder folder;
  auto state = openedArchive(folder, {{"x", patternBytes(5)}, {"y", patternBytes(4, 8)}});
  // A removal only marks the row. It keeps its index and its bytes in the archive, and extracting
  // it by index still works, while extractAll passes over it.
  removeRow(*state, 0);
  SilentProgress progress;
  EXPECT_TRUE(extractRow(*state, 0, folder.file("x.out"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("x.out")), patternBytes(5));

  // The rebuild writes over the archive that is open and leaves out the bytes of row 0. The row
  // stays in the table, so the failure is kNoArchiveData and not kNoSuchRow, and row 1 keeps its
  // index although its data has moved.
  ASSERT_TRUE(rebuildArchive(*state, folder.file("a.pak"), progress).ok());
  const ExtractionReport report = extractRow(*state, 0, folder.file("x.again"), progress);
  EXPECT_EQ(kindsOf(report), std::vector<FailureKind>{FailureKind::kNoArchiveData});
  EXPECT_FALSE(fs::exists(folder.file("x.again")));
  EXPECT_TRUE(extractRow(*state, 1, folder.file("y.out"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("y.out")), patternBytes(4, 8));
}

TEST(ExtractRow, OutPathsThatCannotBeUsedAreRefused) {
  TempFolder folder;
  auto state = openedArchive(folder, {{"x", patternBytes(5)}});
  const std::string base = folder.file("");
  // The first path carries a zero byte, which needs the explicit length of 4 to stay in the
  // string. Of the other two, one has a parent that does not exist and one a parent that is a
  // file.
  const struct {
    std::string path;
    FailureKind kind;
  } cases[] = {
      {folder.file(std::string("bad\0", 4)), FailureKind::kNameNotRepresentable},
      {folder.file("missing/out"), FailureKind::kCannotCreate},
      {folder.file("a.pak/out"), FailureKind::kCannotCreate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    SilentProgress progress;
    EXPECT_EQ(kindsOf(extractRow(*state, 0, c.path, progress)), std::vector<FailureKind>{c.kind});
  }
  // Neither the missing folder nor a file called "bad", the name as it would be if cut at the
  // zero, may have been made.
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"a.pak"});
}

// Paths are the system's own: folders of any character it takes and paths
// past the 259 characters of the window's buffers are written, rebuilt
// into and extracted into.
TEST(Extraction, PathsOfAnyCharacterAndLengthAreUsed) {
  TempFolder folder;
  std::string deep = folder.path();
  // Each turn adds 51 characters, a separator and a name of 50, so the path passes 300 while each
  // single name stays short enough for the file system.
  while (deep.size() < 300) {
    deep += "/" + std::string(50, 'd');
  }
  const std::string folders[] = {folder.file("Dossier \xCE\xA9"), folder.file("\xC5\x82ukasz"),
                                 folder.file("\xE6\xBC\xA2"), deep};
  for (const std::string& at : folders) {
    SCOPED_TRACE(at);
    fs::create_directories(fsPath(at + "/out"));
    // Writes and opens a.pak afresh on each turn, because the rebuild below moves the state on to
    // another archive.
    auto state = openedArchive(folder, {{"maps/x.bsp", patternBytes(5)}});
    SilentProgress progress;
    ASSERT_TRUE(rebuildArchive(*state, at + "/q.pak", progress).ok());
    // After a rebuild to a new path the state belongs to q.pak, so the two extractions that follow
    // also test reading from a source at such a path, not only writing to one.
    EXPECT_EQ(state->archivePath(), at + "/q.pak");
    ASSERT_TRUE(extractRow(*state, 0, at + "/one.bsp", progress).ok());
    EXPECT_EQ(readBytes(at + "/one.bsp"), patternBytes(5));
    ASSERT_TRUE(extractAll(*state, at + "/out", progress).ok());
    EXPECT_EQ(readBytes(at + "/out/x.bsp"), patternBytes(5));
  }
}

}  // namespace
}  // namespace lundrove::engine
