// A rebuild or an extraction killed at any moment leaves every file either as
// it was or complete; nothing but temporary files stays beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/extraction.h"
#include "engine/rebuild.h"
#include "engine/temp_names.h"
#include "tests/engine/copy_test_support.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;
constexpr std::uint32_t kMiB = 1u << 20;

using enum ProgressEvent;

// Where a child is killed: at the first progress call of `event` whose value
// is at least `value`. Without an event the child runs to the end.
struct KillPoint {
  const char* label;
  std::optional<ProgressEvent> event;
  std::uint32_t value;
};

class KillingProgress final : public ProgressCallSink {
 public:
  explicit KillingProgress(KillPoint point) : point_(point) {}

 private:
  void onCall(const ProgressCall& call) override {
    if (ProgressPoint{point_.event, point_.value}.reachedBy(call)) {
      std::raise(SIGKILL);
    }
  }

  KillPoint point_;
};

enum class ChildEnd { kKilled, kSucceeded, kFailed };

// Runs `work` in a child process, killed at `point` or, with a delay, by the
// parent after that delay.
template <typename Work>
ChildEnd runChild(KillPoint point, Work work,
                  std::chrono::microseconds delay = std::chrono::microseconds(-1)) {
  const pid_t child = fork();
  if (child == 0) {
    KillingProgress progress(point);
    _exit(work(progress) ? 0 : 1);
  }
  if (child < 0) {
    return ChildEnd::kFailed;
  }
  if (delay.count() >= 0) {
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
    return ChildEnd::kKilled;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::kSucceeded : ChildEnd::kFailed;
}

// The names in `folder` that are neither in `kept` nor temporary files of one
// of them.
std::vector<std::string> strayNames(const std::string& folder,
                                    const std::vector<std::string>& kept) {
  std::vector<std::string> stray;
  for (const std::string& name : folderNames(folder)) {
    bool known = false;
    for (const std::string& k : kept) {
      known = known || name == k || name.starts_with(tempPrefixFor(k));
    }
    if (!known) {
      stray.push_back(name);
    }
  }
  return stray;
}

// Puts `bytes` at `path` by a rename, never by writing into the file there
// (it may be the file an open handle reads).
void replaceWith(const std::string& path, const Bytes& bytes) {
  writeFile(path + ".restore", bytes);
  fs::rename(path + ".restore", path);
}

// A 64 MiB archive with its directory at the end, opened, one row deleted
// and a file added: the rebuild changes the layout and mixes both sources.
class KilledRebuild : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(folder_.file("arch"));
    target_ = folder_.file("arch/data.pak");
    const std::vector<StoredFile> stored = {{"a", patternBytes(24 * kMiB + 3, 1)},
                                            {"b", patternBytes(16 * kMiB, 2)},
                                            {"c", patternBytes(24 * kMiB - 100, 3)}};
    const Bytes extra = patternBytes(3 * kMiB + 17, 4);
    old_ = directoryAtEndArchive(stored);
    writeFile(target_, old_);
    writeFile(folder_.file("extra.bin"), extra);
    state_ = emptyState();
    openArchive(*state_, target_);
    removeRow(*state_, 1);
    addFile(*state_, folder_.file("extra.bin"));
    new_ = compactArchive({stored[0], stored[2], {"extra.bin", extra}});
    total_ =
        static_cast<std::uint32_t>(stored[0].data.size() + stored[2].data.size() + extra.size());
  }

  ChildEnd rebuildInChild(KillPoint point,
                          std::chrono::microseconds delay = std::chrono::microseconds(-1)) {
    return runChild(
        point,
        [this](ProgressReporter& progress) {
          return rebuildArchive(*state_, target_, progress).ok();
        },
        delay);
  }

  // The target is the old or the new archive and only temporaries are beside
  // it. Puts the old archive back for the next kill.
  void checkAfterKill(bool mayBeOld, bool mayBeNew) {
    const Bytes now = readBytes(target_);
    const bool isOld = now == old_;
    const bool isNew = now == new_;
    EXPECT_TRUE((isOld && mayBeOld) || (isNew && mayBeNew))
        << "target holds " << now.size() << " bytes, old " << isOld << ", new " << isNew;
    EXPECT_EQ(strayNames(folder_.file("arch"), {"data.pak"}), std::vector<std::string>{});
    if (!isOld) {
      replaceWith(target_, old_);
    }
  }

  TempFolder folder_;
  std::string target_;
  std::unique_ptr<ArchiveState> state_;
  Bytes old_;
  Bytes new_;
  std::uint32_t total_ = 0;
};

TEST_F(KilledRebuild, AtChosenProgressPointsTheTargetIsOldOrCompleteNew) {
  const struct {
    KillPoint point;
    bool killed;  // false: the kill comes after the rename, the run is done
  } cases[] = {
      {{"at begin, temporary file just created", kBegin, 0}, true},
      {{"at the total, before any data", kBegin, total_}, true},
      {{"after the first block", kAdvanceTo, kMiB}, true},
      {{"at the end of the first row", kAdvanceTo, 24 * kMiB + 3}, true},
      {{"inside the second row", kAdvanceTo, 40 * kMiB}, true},
      {{"inside the added file", kAdvanceTo, 48 * kMiB + 1}, true},
      {{"every byte copied, before sync and rename", kAdvanceTo, total_}, true},
      {{"after the rename", kEnd, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point.label);
    ASSERT_EQ(rebuildInChild(c.point), ChildEnd::kKilled);
    const bool afterRename = c.point.event == kEnd;
    checkAfterKill(!afterRename, afterRename);
  }

  // The next rebuild works beside the leftovers and leaves the new archive.
  SilentProgress progress;
  ASSERT_TRUE(rebuildArchive(*state_, target_, progress).ok());
  EXPECT_EQ(readBytes(target_), new_);
  EXPECT_EQ(strayNames(folder_.file("arch"), {"data.pak"}), std::vector<std::string>{});
}

TEST_F(KilledRebuild, AtTimedMomentsAroundTheRenameTheTargetIsOldOrCompleteNew) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(rebuildInChild({"never", std::nullopt, 0}), ChildEnd::kSucceeded);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  EXPECT_EQ(readBytes(target_), new_);
  replaceWith(target_, old_);

  for (const double share : {0.0, 0.2, 0.5, 0.8, 0.9, 0.95, 1.0, 1.05, 1.2}) {
    SCOPED_TRACE(share);
    const auto delay = std::chrono::microseconds(
        static_cast<std::chrono::microseconds::rep>(static_cast<double>(whole.count()) * share));
    const ChildEnd end = rebuildInChild({"timed", std::nullopt, 0}, delay);
    ASSERT_NE(end, ChildEnd::kFailed);
    checkAfterKill(end == ChildEnd::kKilled, true);
  }
}

// Three 8 MiB rows extracted into a folder where two outputs already exist.
class KilledExtraction : public testing::Test {
 protected:
  void SetUp() override {
    stored_ = {{"one", patternBytes(8 * kMiB, 5)},
               {"two", patternBytes(8 * kMiB + 9, 6)},
               {"three", patternBytes(8 * kMiB - 9, 7)}};
    writeFile(folder_.file("data.pak"), compactArchive(stored_));
    fs::create_directory(out_);
    writeFile(out_ + "/one", textBytes("old one"));
    writeFile(out_ + "/three", textBytes("old three"));
    state_ = emptyState();
    openArchive(*state_, folder_.file("data.pak"));
  }

  // Every output is absent, its old content or complete; nothing else but
  // temporaries is there. Puts the old outputs back for the next kill.
  void checkOutputs() {
    const std::pair<const char*, const char*> outputs[] = {
        {"one", "old one"}, {"two", nullptr}, {"three", "old three"}};
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string path = out_ + "/" + outputs[i].first;
      SCOPED_TRACE(path);
      if (!fs::exists(path)) {
        EXPECT_EQ(outputs[i].second, nullptr) << "an existing output disappeared";
        continue;
      }
      const Bytes now = readBytes(path);
      const bool old = outputs[i].second != nullptr && now == textBytes(outputs[i].second);
      EXPECT_TRUE(old || now == stored_[i].data) << "holds " << now.size() << " bytes";
    }
    EXPECT_EQ(strayNames(out_, {"one", "two", "three"}), std::vector<std::string>{});
    fs::remove(out_ + "/two");
    writeFile(out_ + "/one", textBytes("old one"));
    writeFile(out_ + "/three", textBytes("old three"));
  }

  TempFolder folder_;
  std::string out_ = folder_.file("out");
  std::vector<StoredFile> stored_;
  std::unique_ptr<ArchiveState> state_;
};

TEST_F(KilledExtraction, EveryOutputIsAbsentOldOrComplete) {
  const KillPoint points[] = {
      {"at begin", kBegin, 0},
      {"inside the first file, which existed", kAdvanceTo, kMiB},
      {"first file copied, before its rename", kAdvanceTo, 8 * kMiB},
      {"inside the second file, which did not exist", kAdvanceTo, 12 * kMiB},
      {"second file copied, before its rename", kAdvanceTo, 16 * kMiB + 9},
      {"inside the third file", kAdvanceTo, 20 * kMiB},
      {"after the last rename", kEnd, 0},
  };
  for (const KillPoint& point : points) {
    SCOPED_TRACE(point.label);
    const ChildEnd end = runChild(point, [this](ProgressReporter& progress) {
      return extractAll(*state_, out_, progress).ok();
    });
    ASSERT_EQ(end, ChildEnd::kKilled);
    checkOutputs();
  }
}

// The same for the extraction into a tree below a folder, the command line's.
TEST_F(KilledExtraction, IntoATreeEveryOutputIsAbsentOldOrComplete) {
  const KillPoint points[] = {
      {"inside the first file, which existed", kAdvanceTo, kMiB},
      {"first file copied, before its rename", kAdvanceTo, 8 * kMiB},
      {"inside the second file, which did not exist", kAdvanceTo, 12 * kMiB},
      {"second file copied, before its link", kAdvanceTo, 16 * kMiB + 9},
      {"after the last rename", kEnd, 0},
  };
  for (const KillPoint& point : points) {
    SCOPED_TRACE(point.label);
    const ChildEnd end = runChild(point, [this](ProgressReporter& progress) {
      return extractRows(*state_, out_, {0, 1, 2}, ExtractionOptions{}, progress).ok();
    });
    ASSERT_EQ(end, ChildEnd::kKilled);
    checkOutputs();
  }
}

TEST_F(KilledExtraction, OneRowToANewOrAnExistingFileIsAbsentOldOrComplete) {
  for (const int row : {0, 1}) {  // "one" exists, "two" does not
    for (const KillPoint& point :
         {KillPoint{"midway", kAdvanceTo, 4 * kMiB},
          KillPoint{"copied, before the rename", kAdvanceTo,
                    static_cast<std::uint32_t>(stored_[static_cast<std::size_t>(row)].data.size())},
          KillPoint{"after the rename", kEnd, 0}}) {
      SCOPED_TRACE(std::string(point.label) + " row " + std::to_string(row));
      const std::string outPath = out_ + "/" + stored_[static_cast<std::size_t>(row)].name;
      const ChildEnd end = runChild(point, [&](ProgressReporter& progress) {
        return extractRow(*state_, row, outPath, progress).ok();
      });
      ASSERT_EQ(end, ChildEnd::kKilled);
      checkOutputs();
    }
  }
}

}  // namespace
}  // namespace lundrove::engine
