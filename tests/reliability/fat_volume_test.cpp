// Extraction and rebuild on a real FAT volume, which makes neither unnamed
// files nor hard links nor renames that refuse to replace.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "engine/rebuild.h"
#include "engine/temp_names.h"
#include "tests/engine/copy_test_support.h"
#include "tests/reliability/fat_volume.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;

class OnFatVolume : public testing::Test {
 protected:
  void SetUp() override {
    fat_ = std::make_unique<FatVolume>(folder_.path());
    if (!fat_->mounted()) {
      GTEST_SKIP() << "no FAT volume: " << fat_->skipReason();
    }
  }
  void TearDown() override {
    if (fat_) {
      EXPECT_TRUE(fat_->unmount()) << "the FAT volume stayed mounted";
    }
  }

  TempFolder folder_;
  std::unique_ptr<FatVolume> fat_;
};

// Every row is extracted onto the volume, new outputs and replaced ones alike,
// and nothing else is left there.
TEST_F(OnFatVolume, ExtractionWritesEveryRowAndReplacesOldOutputs) {
  const std::vector<StoredFile> stored = {
      {"one.bin", patternBytes(3 << 20, 1)}, {"two.bin", patternBytes(100, 2)}, {"empty.dat", {}}};
  writeFile(folder_.file("data.pak"), compactArchive(stored));
  auto state = emptyState();
  openArchive(*state, folder_.file("data.pak"));
  const std::string out = fat_->path() + "/OUT";
  fs::create_directory(out);
  writeFile(out + "/two.bin", textBytes("old"));

  SilentProgress progress;
  const ExtractionReport all = extractAll(*state, out, progress);
  EXPECT_TRUE(all.ok()) << all.failures.size() << " failures";
  EXPECT_EQ(all.filesWritten, 3);
  for (const StoredFile& f : stored) {
    EXPECT_EQ(readBytes(out + "/" + f.name), f.data) << f.name;
  }
  const ExtractionReport one = extractRow(*state, 1, fat_->path() + "/single.bin", progress);
  EXPECT_TRUE(one.ok());
  EXPECT_EQ(readBytes(fat_->path() + "/single.bin"), stored[1].data);
  EXPECT_EQ(folderNames(out), (std::vector<std::string>{"empty.dat", "one.bin", "two.bin"}));
}

// A volume through FUSE is never synced whole, which might sync less than
// its files: outputs replacing files there are synced one by one, each
// before its rename.
TEST_F(OnFatVolume, ReplacedOutputsAreSyncedOneByOne) {
  system::Folder volume;
  ASSERT_EQ(volume.open(fat_->path()), 0);
  EXPECT_EQ(volume.syncFileSystem(), EOPNOTSUPP);

  const std::vector<StoredFile> stored = {{"a.bin", patternBytes(10, 1)},
                                          {"b.bin", patternBytes(20, 2)},
                                          {"c.bin", patternBytes(30, 3)}};
  writeFile(folder_.file("data.pak"), compactArchive(stored));
  auto state = emptyState();
  openArchive(*state, folder_.file("data.pak"));
  const std::string out = fat_->path() + "/OUT";
  fs::create_directory(out);
  for (const StoredFile& f : stored) {
    writeFile(out + "/" + f.name, textBytes("old"));
  }
  std::vector<system::FileCall> asked;
  std::mutex mutex;
  system::setFileCallHook([&](system::FileCall call) {
    const std::lock_guard lock(mutex);
    asked.push_back(call);
    return 0;
  });
  SilentProgress progress;
  const ExtractionReport report = extractAll(*state, out, progress);
  system::setFileCallHook({});

  EXPECT_TRUE(report.ok()) << report.failures.size() << " failures";
  for (const StoredFile& f : stored) {
    EXPECT_EQ(readBytes(out + "/" + f.name), f.data) << f.name;
  }
  EXPECT_EQ(std::count(asked.begin(), asked.end(), system::FileCall::kSync), 3);
}

// Titles that differ only in case are one file here: the later row stays and
// the earlier one is reported replaced, though the volume takes the
// no-replace rename and gives each spelling a new identity. An old file of
// a third spelling is replaced by the first of them, and that is no
// replacement of this run's.
TEST_F(OnFatVolume, TitlesThatDifferInCaseAreOneFileAndTheLaterStays) {
  const std::vector<StoredFile> stored = {{"one/Case.txt", patternBytes(7, 1)},
                                          {"two/case.TXT", patternBytes(9, 2)},
                                          {"other.bin", patternBytes(3, 3)}};
  writeFile(folder_.file("data.pak"), compactArchive(stored));
  auto state = emptyState();
  openArchive(*state, folder_.file("data.pak"));
  const std::string out = fat_->path() + "/OUT";
  fs::create_directory(out);
  writeFile(out + "/CASE.TXT", textBytes("old"));

  SilentProgress progress;
  const ExtractionReport report = extractAll(*state, out, progress);
  EXPECT_TRUE(report.ok()) << report.failures.size() << " failures";
  const std::vector<Replacement> expected = {{0, 1, out + "/case.TXT"}};
  EXPECT_EQ(report.replaced, expected);
  EXPECT_EQ(readBytes(out + "/case.txt"), stored[1].data);
  EXPECT_EQ(folderNames(out).size(), 2u);
}

// An archive on the volume is rebuilt in place, opened again and extracted
// from there.
TEST_F(OnFatVolume, AnArchiveThereIsRebuiltInPlace) {
  const std::string archive = fat_->path() + "/data.pak";
  writeFile(archive, compactArchive({{"a", patternBytes(10, 1)}, {"b", patternBytes(20, 2)}}));
  auto state = emptyState();
  openArchive(*state, archive);
  removeRow(*state, 0);
  SilentProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, archive, progress).ok());
  EXPECT_EQ(readBytes(archive), compactArchive({{"b", patternBytes(20, 2)}}));
  EXPECT_EQ(folderNames(fat_->path()), std::vector<std::string>{"data.pak"});
}

// Kills its process at the first progress call that reaches `point`.
class KillingProgress final : public ProgressCallSink {
 public:
  explicit KillingProgress(ProgressPoint point) : point_(point) {}

 private:
  void onCall(const ProgressCall& call) override {
    if (point_.reachedBy(call)) {
      std::raise(SIGKILL);
    }
  }

  ProgressPoint point_;
};

// Extracts every row of `archive` into `out` in a child process that
// `arm` sets to be killed, reporting to `progress`; true when the child was
// killed.
bool killedExtraction(const std::string& archive, const std::string& out,
                      ProgressReporter& progress, const std::function<void()>& arm = {}) {
  auto state = emptyState();
  openArchive(*state, archive);
  const pid_t child = fork();
  if (child == 0) {
    if (arm) {
      arm();
    }
    _exit(extractAll(*state, out, progress).ok() ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

// An extraction onto the volume killed at any moment leaves every output
// absent, old or complete, and nothing else but temporaries beside them. Each
// kill gets a fresh volume.
TEST(KilledExtractionOnFat, EveryOutputIsAbsentOldOrComplete) {
  constexpr std::uint32_t kMiB = 1u << 20;
  const std::vector<StoredFile> stored = {{"one", patternBytes(2 * kMiB, 5)},
                                          {"two", patternBytes(2 * kMiB + 9, 6)}};
  const struct {
    const char* label;
    ProgressEvent event;
    std::uint32_t value;
  } points[] = {
      {"inside the first file, which existed", ProgressEvent::kAdvanceTo, kMiB},
      {"first file copied, before its rename", ProgressEvent::kAdvanceTo, 2 * kMiB},
      {"inside the second file, which did not exist", ProgressEvent::kAdvanceTo, 3 * kMiB},
      {"second file copied, before its rename", ProgressEvent::kAdvanceTo, 4 * kMiB + 9},
      {"after the last rename", ProgressEvent::kEnd, 0},
  };
  for (const auto& point : points) {
    SCOPED_TRACE(point.label);
    TempFolder folder;
    FatVolume fat(folder.path());
    if (!fat.mounted()) {
      GTEST_SKIP() << "no FAT volume: " << fat.skipReason();
    }
    writeFile(folder.file("data.pak"), compactArchive(stored));
    const std::string out = fat.path() + "/out";
    fs::create_directory(out);
    writeFile(out + "/one", textBytes("old one"));
    KillingProgress killing({point.event, point.value});
    ASSERT_TRUE(killedExtraction(folder.file("data.pak"), out, killing));

    const Bytes one = readBytes(out + "/one");
    EXPECT_TRUE(one == textBytes("old one") || one == stored[0].data) << one.size();
    if (fs::exists(out + "/two")) {
      EXPECT_EQ(readBytes(out + "/two"), stored[1].data);
    }
    for (const std::string& name : folderNames(out)) {
      EXPECT_TRUE(name == "one" || name == "two" || name.starts_with(tempPrefixFor("one")) ||
                  name.starts_with(tempPrefixFor("two")))
          << name;
    }
    EXPECT_TRUE(fat.unmount());
  }
}

// A killed extraction on the volume leaves its temporary (FAT makes no file
// without a name); the next extraction into that folder removes it, as no
// running program holds it any more.
TEST(KilledExtractionOnFat, TheNextExtractionIntoTheFolderRemovesItsTemporary) {
  constexpr std::uint32_t kMiB = 1u << 20;
  const std::vector<StoredFile> stored = {{"one", patternBytes(2 * kMiB, 5)},
                                          {"two", patternBytes(2 * kMiB + 9, 6)}};
  // Killed as it names an output: its complete temporary stays. (Progress
  // reaches the reporter after the work, so it cannot place this kill.)
  const struct {
    const char* label;
    int killedAtRename;
  } points[] = {
      {"the first output copied, at its rename", 1},
      {"the second output copied, at its rename", 2},
  };
  for (const auto& point : points) {
    SCOPED_TRACE(point.label);
    TempFolder folder;
    FatVolume fat(folder.path());
    if (!fat.mounted()) {
      GTEST_SKIP() << "no FAT volume: " << fat.skipReason();
    }
    writeFile(folder.file("data.pak"), compactArchive(stored));
    const std::string out = fat.path() + "/out";
    fs::create_directory(out);
    SilentProgress silent;
    ASSERT_TRUE(killedExtraction(folder.file("data.pak"), out, silent, [&] {
      // FAT makes no links: a new output gets its name by this rename.
      auto renames = std::make_shared<std::atomic<int>>(0);
      system::setFileCallHook([renames, nth = point.killedAtRename](system::FileCall call) {
        if (call == system::FileCall::kRenameNoReplace && ++*renames == nth) {
          std::raise(SIGKILL);
        }
        return 0;
      });
    }));
    const std::vector<std::string> left = folderNames(out);
    ASSERT_TRUE(std::any_of(left.begin(), left.end(), [&](const std::string& name) {
      return name.starts_with(tempPrefixFor("one")) || name.starts_with(tempPrefixFor("two"));
    })) << "no temporary was left";

    auto state = emptyState();
    openArchive(*state, folder.file("data.pak"));
    SilentProgress progress;
    EXPECT_TRUE(extractAll(*state, out, progress).ok());
    EXPECT_EQ(folderNames(out), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(readBytes(out + "/two"), stored[1].data);
    EXPECT_TRUE(fat.unmount());
  }
}

}  // namespace
}  // namespace lundrove::engine
