// Extraction where users meet trouble: file systems without unnamed files or
// hard links, read-only and private outputs, a folder moved away while the
// files are written, sources that turned into pipes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/block_copy.h"
#include "engine/extraction.h"
#include "engine/output_file.h"
#include "engine/rebuild.h"
#include "tests/engine/copy_test_support.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;

std::vector<FailureKind> kindsOf(const ExtractionReport& report) {
  std::vector<FailureKind> kinds;
  for (const Failure& f : report.failures) {
    kinds.push_back(f.kind);
  }
  return kinds;
}

std::unique_ptr<ArchiveState> openedArchive(const TempFolder& folder,
                                            const std::vector<StoredFile>& files) {
  writeFile(folder.file("a.pak"), directoryAtEndArchive(files));
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  return state;
}

std::uint32_t permissionBits(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return static_cast<std::uint32_t>(st.st_mode) & 0777u;
}

// A FAT volume or a network share refuses unnamed files and hard links (and
// through FUSE, the rename that never replaces): every row is still written,
// through a rename that replaces nothing it should not.
TEST(ExtractWithoutLinks, EveryRowIsWrittenAndNothingThroughALink) {
  const std::map<system::FileCall, int> noLinks = {{system::FileCall::kCreateUnnamed, EOPNOTSUPP},
                                                   {system::FileCall::kLink, EPERM}};
  std::map<system::FileCall, int> noLinksNoAtomicRename = noLinks;
  noLinksNoAtomicRename[system::FileCall::kRenameNoReplace] = EINVAL;
  const struct {
    const char* label;
    std::map<system::FileCall, int> refused;
  } cases[] = {
      {"no unnamed files, no links", noLinks},
      {"no links, unnamed files unsupported as EISDIR",
       {{system::FileCall::kCreateUnnamed, EISDIR}, {system::FileCall::kLink, EOPNOTSUPP}}},
      {"no links, no rename without replace", noLinksNoAtomicRename},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const Bytes a = patternBytes(300, 1);
    const Bytes b = patternBytes(20, 2);
    const Bytes l = patternBytes(9, 3);
    auto state = openedArchive(folder, {{"new.bin", a}, {"old.bin", b}, {"link.bin", l}});
    fs::create_directory(folder.file("out"));
    writeFile(folder.file("out/old.bin"), patternBytes(5, 9));
    writeFile(folder.file("target"), patternBytes(4, 8));
    fs::create_symlink(folder.file("target"), folder.file("out/link.bin"));

    SilentProgress progress;
    RefusedCalls refusals(c.refused);
    const ExtractionReport report = extractAll(*state, folder.file("out"), progress);

    EXPECT_TRUE(report.ok()) << report.failures.size();
    EXPECT_EQ(report.filesWritten, 3);
    EXPECT_EQ(readBytes(folder.file("out/new.bin")), a);
    EXPECT_EQ(readBytes(folder.file("out/old.bin")), b);
    EXPECT_FALSE(fs::is_symlink(folder.file("out/link.bin")));
    EXPECT_EQ(readBytes(folder.file("out/link.bin")), l);
    EXPECT_EQ(readBytes(folder.file("target")), patternBytes(4, 8));
    EXPECT_EQ(folderNames(folder.file("out")),
              (std::vector<std::string>{"link.bin", "new.bin", "old.bin"}));
  }
}

// Two file systems, or one that does not copy on its own: the system's copy
// is refused once, and the rows go through memory with the same bytes.
TEST(ExtractWithoutKernelCopies, RowsGoThroughMemoryAndTheRefusalIsAskedOnce) {
  for (const int refusal : {0, EXDEV, EINVAL, EOPNOTSUPP}) {
    SCOPED_TRACE(refusal);
    TempFolder folder;
    // Two rows long enough for the system's copy, and a short one.
    const Bytes big1 = patternBytes(kKernelCopyStep + 5, 1);
    const Bytes big2 = patternBytes(kKernelCopyStep * 2, 2);
    const Bytes small = patternBytes(7, 3);
    auto state = openedArchive(folder, {{"big1", big1}, {"small", small}});
    writeFile(folder.file("big2"), big2);
    addFile(*state, folder.file("big2"));
    fs::create_directory(folder.file("out"));

    SilentProgress progress;
    RefusedCalls refusals(
        refusal == 0 ? std::map<system::FileCall, int>{}
                     : std::map<system::FileCall, int>{{system::FileCall::kKernelCopy, refusal}});
    const ExtractionReport report = extractAll(*state, folder.file("out"), progress);
    const Status rebuilt = rebuildArchive(*state, folder.file("b.pak"), progress);

    EXPECT_TRUE(report.ok()) << report.failures.size();
    EXPECT_EQ(readBytes(folder.file("out/big1")), big1);
    EXPECT_EQ(readBytes(folder.file("out/big2")), big2);
    EXPECT_EQ(readBytes(folder.file("out/small")), small);
    ASSERT_TRUE(rebuilt.ok());
    EXPECT_EQ(readBytes(folder.file("b.pak")),
              compactArchive({{"big1", big1}, {"small", small}, {"big2", big2}}));
    const auto asked =
        std::count(refusals.asked.begin(), refusals.asked.end(), system::FileCall::kKernelCopy);
    if (refusal != 0) {
      // The extraction asks on each thread that meets a long row, until
      // refused; the rebuild writes both long rows into the middle of pages,
      // through memory anyway.
      EXPECT_GE(asked, 1);
      EXPECT_LE(asked, 2);
    }
  }
}

// An output that replaces a file is synced before the rename, so that a power
// cut never leaves an empty file where the old one was; a new output needs no
// sync, since before its name appears there was nothing to lose.
TEST(ExtractReplacing, TheCompleteFileIsSyncedBeforeItReplacesTheOldOne) {
  for (const OutputFile::Naming naming :
       {OutputFile::Naming::kUnnamedWhereSupported, OutputFile::Naming::kTemporaryName}) {
    TempFolder folder;
    writeFile(folder.file("old.bin"), patternBytes(5, 9));
    system::Folder open;
    ASSERT_EQ(open.open(folder.path()), 0);
    RefusedCalls recorder({});
    OutputFile fresh;
    ASSERT_EQ(fresh.create(open, "new.bin", naming), 0);
    ASSERT_EQ(fresh.file().writeAll(patternBytes(8)), 0);
    ASSERT_EQ(fresh.commitNew(), 0);
    EXPECT_EQ(std::count(recorder.asked.begin(), recorder.asked.end(), system::FileCall::kSync), 0);

    recorder.asked.clear();
    OutputFile replacing;
    ASSERT_EQ(replacing.create(open, "old.bin", naming), 0);
    ASSERT_EQ(replacing.file().writeAll(patternBytes(8)), 0);
    ASSERT_EQ(replacing.commitNew(), EEXIST);
    ASSERT_EQ(replacing.commitReplacing(), 0);
    const auto sync =
        std::find(recorder.asked.begin(), recorder.asked.end(), system::FileCall::kSync);
    const auto rename =
        std::find(recorder.asked.begin(), recorder.asked.end(), system::FileCall::kRename);
    ASSERT_NE(rename, recorder.asked.end());
    EXPECT_LT(sync, rename);
    EXPECT_EQ(readBytes(folder.file("old.bin")), patternBytes(8));
  }
}

// The outputs of one extraction that replace files are made durable
// together: one sync of the file system (each file where it cannot be synced
// whole), before the first of them is renamed in; new outputs need no sync.
// Two rows of one output replace the old file one after the other.
TEST(ExtractReplacing, ReplacedOutputsAreSyncedTogetherBeforeAnyRename) {
  using system::FileCall;
  const struct {
    const char* label;
    std::map<FileCall, int> refused;
  } cases[] = {
      {"a file system synced whole where the system can", {}},
      {"a file system that cannot be synced whole", {{FileCall::kSyncFileSystem, EOPNOTSUPP}}},
  };
  constexpr std::size_t kOld = 12;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    std::vector<StoredFile> stored;
    for (std::size_t i = 0; i < kOld; ++i) {
      stored.push_back(
          {"old" + std::to_string(i), patternBytes(100 + i, static_cast<unsigned>(i))});
    }
    stored.push_back({"dup", patternBytes(30, 40)});
    stored.push_back({"new", patternBytes(20, 41)});
    stored.push_back({"dup", patternBytes(31, 42)});
    auto state = openedArchive(folder, stored);
    fs::create_directory(folder.file("out"));
    for (std::size_t i = 0; i < kOld; ++i) {
      writeFile(folder.file("out/old" + std::to_string(i)), patternBytes(3, 9));
    }
    writeFile(folder.file("out/dup"), patternBytes(3, 9));
    system::Folder out;
    ASSERT_EQ(out.open(folder.file("out")), 0);
    const bool wholeHere = c.refused.empty() && out.syncFileSystem() == 0;

    ExtractionOptions options;
    options.threads = 1;  // one thread: one batch, its calls in one order
    std::vector<int> rows(stored.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i] = static_cast<int>(i);
    }
    SilentProgress progress;
    RefusedCalls recorder(c.refused);
    const ExtractionReport report =
        extractRows(*state, folder.file("out"), rows, options, progress);

    EXPECT_TRUE(report.ok()) << report.failures.size();
    const int dupRow = static_cast<int>(kOld);
    EXPECT_EQ(report.filesWritten, dupRow + 3);
    ASSERT_EQ(report.replaced.size(), 1u);
    EXPECT_EQ(report.replaced[0].row, dupRow);
    EXPECT_EQ(report.replaced[0].byRow, dupRow + 2);
    for (std::size_t i = 0; i < kOld; ++i) {
      EXPECT_EQ(readBytes(folder.file("out/old" + std::to_string(i))), stored[i].data) << i;
    }
    EXPECT_EQ(readBytes(folder.file("out/dup")), stored[kOld + 2].data);
    EXPECT_EQ(readBytes(folder.file("out/new")), stored[kOld + 1].data);
    EXPECT_EQ(folderNames(folder.file("out")).size(), kOld + 2);

    // The old files and the first "dup" wait together; the second "dup"
    // meets the first in place, so it waits alone after them, synced alone.
    std::vector<FileCall> syncsAndRenames;
    std::copy_if(recorder.asked.begin(), recorder.asked.end(), std::back_inserter(syncsAndRenames),
                 [](FileCall call) {
                   return call == FileCall::kSync || call == FileCall::kSyncFileSystem ||
                          call == FileCall::kRename;
                 });
    std::vector<FileCall> expected{FileCall::kSyncFileSystem};
    if (!wholeHere) {
      expected.insert(expected.end(), kOld + 1, FileCall::kSync);
    }
    expected.insert(expected.end(), kOld + 1, FileCall::kRename);
    expected.push_back(FileCall::kSync);
    expected.push_back(FileCall::kRename);
    EXPECT_EQ(syncsAndRenames, expected);
  }
}

// A sync that fails replaces nothing: each old file stays as it was, its
// row is reported, no temporary is left, and new outputs are written.
TEST(ExtractReplacing, AFailedSyncLeavesEveryOldFileAsItWas) {
  using system::FileCall;
  const std::map<FileCall, int> cases[] = {
      {{FileCall::kSyncFileSystem, EIO}, {FileCall::kSync, EIO}},
      {{FileCall::kSyncFileSystem, EOPNOTSUPP}, {FileCall::kSync, EIO}},
  };
  for (const auto& refused : cases) {
    TempFolder folder;
    auto state = openedArchive(
        folder,
        {{"a", patternBytes(10, 1)}, {"b", patternBytes(11, 2)}, {"c", patternBytes(12, 3)}});
    fs::create_directory(folder.file("out"));
    writeFile(folder.file("out/a"), patternBytes(3, 9));
    writeFile(folder.file("out/c"), patternBytes(4, 9));

    SilentProgress progress;
    RefusedCalls refusals(refused);
    const ExtractionReport report = extractAll(*state, folder.file("out"), progress);

    EXPECT_EQ(kindsOf(report),
              (std::vector<FailureKind>{FailureKind::kWriteFailed, FailureKind::kWriteFailed}));
    for (const Failure& f : report.failures) {
      EXPECT_EQ(f.osError, EIO);
    }
    EXPECT_EQ(report.filesWritten, 1);
    EXPECT_EQ(readBytes(folder.file("out/a")), patternBytes(3, 9));
    EXPECT_EQ(readBytes(folder.file("out/b")), patternBytes(11, 2));
    EXPECT_EQ(readBytes(folder.file("out/c")), patternBytes(4, 9));
    EXPECT_EQ(folderNames(folder.file("out")), (std::vector<std::string>{"a", "b", "c"}));
  }
}

// An output that replaces a file takes that file's permissions; one its owner
// may not write is reported and left as it is.
TEST(ExtractReplacing, KeepsThePermissionsOfTheFileItReplacesAndLeavesReadOnlyOnes) {
  const struct {
    std::uint32_t bits;
    bool replaced;
  } cases[] = {{0600, true}, {0640, true}, {0604, true}, {0444, false}, {0400, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    TempFolder folder;
    auto state = openedArchive(folder, {{"x.bin", patternBytes(7)}});
    writeFile(folder.file("x.bin"), patternBytes(3, 9));
    fs::permissions(folder.file("x.bin"), static_cast<fs::perms>(c.bits));
    SilentProgress progress;
    const ExtractionReport report = extractRow(*state, 0, folder.file("x.bin"), progress);
    EXPECT_EQ(permissionBits(folder.file("x.bin")), c.bits);
    if (c.replaced) {
      EXPECT_TRUE(report.ok());
      EXPECT_EQ(readBytes(folder.file("x.bin")), patternBytes(7));
    } else {
      EXPECT_EQ(kindsOf(report), std::vector<FailureKind>{FailureKind::kReadOnly});
      EXPECT_EQ(report.failures[0].path, folder.file("x.bin"));
      EXPECT_EQ(readBytes(folder.file("x.bin")), patternBytes(3, 9));
    }
    EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"a.pak", "x.bin"}));
  }
}

// Moves the output folder away at the first progress step and puts a link to
// another folder in its place.
class FolderSwappingProgress final : public ProgressReporter {
 public:
  FolderSwappingProgress(std::string folder, std::string elsewhere)
      : folder_(std::move(folder)), elsewhere_(std::move(elsewhere)) {}
  void begin(std::uint32_t) override {}
  void end() override {}
  void advanceTo(std::uint32_t) override {
    if (!swapped_) {
      swapped_ = true;
      fs::rename(folder_, folder_ + ".moved");
      fs::create_directory_symlink(elsewhere_, folder_);
    }
  }

 private:
  std::string folder_;
  std::string elsewhere_;
  bool swapped_ = false;
};

// The folder chosen is the folder written into, even when its path is renamed
// and a link put there while the files are written.
TEST(ExtractAll, EveryOutputLandsInTheChosenFolderEvenWhenItsPathChanges) {
  TempFolder folder;
  auto state = openedArchive(folder, {{"a.bin", patternBytes(10, 1)},
                                      {"b.bin", patternBytes(11, 2)},
                                      {"c.bin", patternBytes(12, 3)}});
  fs::create_directory(folder.file("out"));
  fs::create_directory(folder.file("elsewhere"));
  FolderSwappingProgress progress(folder.file("out"), folder.file("elsewhere"));
  const ExtractionReport report = extractAll(*state, folder.file("out"), progress);
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(folderNames(folder.file("out.moved")),
            (std::vector<std::string>{"a.bin", "b.bin", "c.bin"}));
  EXPECT_EQ(readBytes(folder.file("out.moved/c.bin")), patternBytes(12, 3));
  EXPECT_TRUE(folderNames(folder.file("elsewhere")).empty());
}

// Every output is looked at before the first is written: what another program
// puts at an output or takes from it after that look is still met as it
// stands when the row's file is complete. A file or a link that appeared is
// replaced whole, nothing written through the link; a file that went is made
// anew. Each row is the only one of its title, as most rows are.
TEST(ExtractAll, OutputsChangedAfterTheLookAreMetAsTheyStand) {
  enum class Change { kFileAppears, kLinkAppears, kFileGoes };
  const struct {
    const char* label;
    Change change;
  } cases[] = {
      {"a file appears", Change::kFileAppears},
      {"a link appears", Change::kLinkAppears},
      {"the file there goes", Change::kFileGoes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const Bytes x = patternBytes(300, 1);
    const Bytes y = patternBytes(20, 2);
    auto state = openedArchive(folder, {{"x.bin", x}, {"y.bin", y}});
    fs::create_directory(folder.file("out"));
    const Bytes target = patternBytes(4, 8);
    writeFile(folder.file("target"), target);
    if (c.change == Change::kFileGoes) {
      writeFile(folder.file("out/x.bin"), patternBytes(5, 9));
    }
    // The first file made for a row comes after every look: the change is
    // made then, once.
    bool changed = false;
    system::setFileCallHook([&](system::FileCall call) {
      if (call == system::FileCall::kCreateUnnamed && !std::exchange(changed, true)) {
        switch (c.change) {
          case Change::kFileAppears:
            writeFile(folder.file("out/x.bin"), patternBytes(5, 9));
            break;
          case Change::kLinkAppears:
            fs::create_symlink(folder.file("target"), folder.file("out/x.bin"));
            break;
          case Change::kFileGoes:
            fs::remove(folder.file("out/x.bin"));
            break;
        }
      }
      return 0;
    });
    SilentProgress progress;
    const ExtractionReport report = extractAll(*state, folder.file("out"), progress);
    system::setFileCallHook({});

    EXPECT_TRUE(changed);
    EXPECT_TRUE(report.ok()) << report.failures.size();
    EXPECT_TRUE(report.replaced.empty());
    EXPECT_EQ(report.filesWritten, 2);
    EXPECT_FALSE(fs::is_symlink(folder.file("out/x.bin")));
    EXPECT_EQ(readBytes(folder.file("out/x.bin")), x);
    EXPECT_EQ(readBytes(folder.file("out/y.bin")), y);
    EXPECT_EQ(readBytes(folder.file("target")), target);
    EXPECT_EQ(folderNames(folder.file("out")), (std::vector<std::string>{"x.bin", "y.bin"}));
  }
}

// A long row has its room reserved before the copy only when its source
// holds all of it: one cut short after it was added takes no more room on
// the disk than the bytes it yields, and a whole one all its bytes.
TEST(ExtractDamaged, ALongRowTakesTheRoomOfTheBytesItYields) {
  const struct {
    const char* label;
    std::size_t held;  // bytes the source still holds
  } cases[] = {{"whole", 3 * kKernelCopyStep}, {"cut short", kKernelCopyStep + 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const Bytes bytes = patternBytes(3 * kKernelCopyStep, 4);
    writeFile(folder.file("long.bin"), bytes);
    auto state = emptyState();
    addFile(*state, folder.file("long.bin"));
    fs::resize_file(folder.file("long.bin"), c.held);
    fs::create_directory(folder.file("out"));

    SilentProgress progress;
    const ExtractionReport report = extractAll(*state, folder.file("out"), progress);

    EXPECT_EQ(kindsOf(report), c.held < bytes.size()
                                   ? std::vector<FailureKind>{FailureKind::kSourceShort}
                                   : std::vector<FailureKind>{});
    EXPECT_EQ(readBytes(folder.file("out/long.bin")),
              Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.held)));
    struct stat st {};
    ASSERT_EQ(::stat(folder.file("out/long.bin").c_str(), &st), 0);
    // Room in blocks of the file system's size, a few of them for its own
    // bookkeeping of where the blocks are.
    EXPECT_LE(static_cast<std::uint64_t>(st.st_blocks) * 512, c.held + 64 * 1024);
  }
}

// An added file replaced by a pipe or a device after it was added: the row is
// reported as one that cannot be opened, at once, and the others are written.
TEST(ExtractAll, ASourceThatBecameAPipeOrADeviceIsReportedWithoutWaiting) {
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "pipe" : "device");
    TempFolder folder;
    auto state = openedArchive(folder, {{"x.bin", patternBytes(7)}});
    writeFile(folder.file("added.bin"), patternBytes(5));
    addFile(*state, folder.file("added.bin"));
    fs::remove(folder.file("added.bin"));
    if (pipe) {
      ASSERT_EQ(::mkfifo(folder.file("added.bin").c_str(), 0600), 0);
    } else {
      fs::create_symlink("/dev/zero", folder.file("added.bin"));
    }
    fs::create_directory(folder.file("out"));
    SilentProgress progress;
    const ExtractionReport report = extractAll(*state, folder.file("out"), progress);
    ASSERT_EQ(kindsOf(report), std::vector<FailureKind>{FailureKind::kCannotOpen});
    EXPECT_EQ(report.failures[0].row, 1);
    EXPECT_EQ(report.failures[0].path, folder.file("added.bin"));
    EXPECT_EQ(folderNames(folder.file("out")), std::vector<std::string>{"x.bin"});
  }
}

// A row of no bytes needs no data, wherever its position points.
TEST(ExtractDamaged, AnEmptyRowWithAPositionOutsideTheFileIsWrittenEmpty) {
  for (const std::int32_t position : {-5, 100000, INT32_MIN}) {
    SCOPED_TRACE(position);
    TempFolder folder;
    std::vector<std::byte> archive = headerBytes(12, 64);
    append(archive, recordBytes("empty.dat", position, 0));
    writeFile(folder.file("a.pak"), archive);
    auto state = emptyState();
    openArchive(*state, folder.file("a.pak"));
    SilentProgress progress;
    const ExtractionReport report = extractRow(*state, 0, folder.file("empty.dat"), progress);
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(report.filesWritten, 1);
    EXPECT_TRUE(fs::is_regular_file(folder.file("empty.dat")));
    EXPECT_EQ(fs::file_size(folder.file("empty.dat")), 0u);
  }
}

}  // namespace
}  // namespace lundrove::engine
