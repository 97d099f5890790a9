// A rebuild killed at any moment leaves the target either as it was or
// complete, on Windows too, where the open archive is closed for the rename
// that replaces it. The test program starts itself again as the child that
// rebuilds; the child ends itself at a chosen progress point, or the parent
// ends it after a delay.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/rebuild.h"
#include "engine/temp_names.h"
#include "tests/engine/copy_test_support.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;
constexpr std::uint32_t kMiB = 1u << 20;
constexpr UINT kKilledStatus = 86;
constexpr const wchar_t* kChildVariable = L"LUNDROVE_KILLED_REBUILD_CHILD";

// The child's orders: "<folder>|<event>|<value>", the event as its number;
// -1 runs to the end.
struct Orders {
  std::string folder;
  ProgressPoint point;
};

bool childOrders(Orders& out) {
  const char* text = std::getenv("LUNDROVE_KILLED_REBUILD_CHILD");
  if (text == nullptr) {
    return false;
  }
  const std::string orders = text;
  const std::size_t first = orders.find('|');
  const std::size_t second = orders.find('|', first + 1);
  out.folder = orders.substr(0, first);
  const int event = std::stoi(orders.substr(first + 1, second - first - 1));
  if (event >= 0) {
    out.point.event = static_cast<ProgressEvent>(event);
  }
  out.point.value = static_cast<std::uint32_t>(std::stoul(orders.substr(second + 1)));
  return true;
}

// Ends its process at the first progress call that reaches `point`.
class EndingProgress final : public ProgressCallSink {
 public:
  explicit EndingProgress(ProgressPoint point) : point_(point) {}

 private:
  void onCall(const ProgressCall& call) override {
    if (point_.reachedBy(call)) {
      TerminateProcess(GetCurrentProcess(), kKilledStatus);
    }
  }

  ProgressPoint point_;
};

// The edited archive of the test: opened, its second row deleted and a file
// added, so the rebuild changes the layout and reads both kinds of source.
std::unique_ptr<ArchiveState> editedArchive(const std::string& folder) {
  auto state = emptyState();
  openArchive(*state, folder + "/arch/data.pak");
  removeRow(*state, 1);
  addFile(*state, folder + "/extra.bin");
  return state;
}

enum class ChildEnd { kKilled, kSucceeded, kFailed };

// Runs this program again as the child with `orders`; ends it after `delay`
// when one is given.
ChildEnd runChild(const std::string& orders,
                  std::chrono::milliseconds delay = std::chrono::milliseconds(-1)) {
  wchar_t self[MAX_PATH];
  if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) {
    return ChildEnd::kFailed;
  }
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_filter=Win32KilledRebuildChild.Rebuilds";
  SetEnvironmentVariableW(kChildVariable, std::wstring(orders.begin(), orders.end()).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &child);
  SetEnvironmentVariableW(kChildVariable, nullptr);
  if (!started) {
    return ChildEnd::kFailed;
  }
  if (delay.count() >= 0 &&
      WaitForSingleObject(child.hProcess, static_cast<DWORD>(delay.count())) == WAIT_TIMEOUT) {
    TerminateProcess(child.hProcess, kKilledStatus);
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  if (status == kKilledStatus) {
    return ChildEnd::kKilled;
  }
  return status == 0 ? ChildEnd::kSucceeded : ChildEnd::kFailed;
}

// Only the child runs this (the parent's run skips it): the rebuild, ended
// where the orders say.
TEST(Win32KilledRebuildChild, Rebuilds) {
  Orders orders;
  if (!childOrders(orders)) {
    GTEST_SKIP() << "the child of the killed-rebuild tests";
  }
  auto state = editedArchive(orders.folder);
  EndingProgress progress(orders.point);
  const bool ok = rebuildArchive(*state, orders.folder + "/arch/data.pak", progress).ok();
  ExitProcess(ok ? 0 : 1);
}

// An 8 MiB archive with its directory at the end and a 1 MiB added file.
class Win32KilledRebuild : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(fsPath(folder_.file("arch")));
    const std::vector<StoredFile> stored = {{"a", patternBytes(3 * kMiB + 3, 1)},
                                            {"b", patternBytes(2 * kMiB, 2)},
                                            {"c", patternBytes(3 * kMiB - 100, 3)}};
    const Bytes extra = patternBytes(kMiB + 17, 4);
    old_ = directoryAtEndArchive(stored);
    writeFile(target(), old_);
    writeFile(folder_.file("extra.bin"), extra);
    new_ = compactArchive({stored[0], stored[2], {"extra.bin", extra}});
    total_ =
        static_cast<std::uint32_t>(stored[0].data.size() + stored[2].data.size() + extra.size());
  }

  std::string target() const { return folder_.file("arch/data.pak"); }
  std::string orders(ProgressPoint point) const {
    const int event = point.event ? static_cast<int>(*point.event) : -1;
    return folder_.path() + "|" + std::to_string(event) + "|" + std::to_string(point.value);
  }

  // The target is the old or the new archive, only temporaries beside it.
  // Puts the old archive back for the next run.
  void checkAfterKill(bool mayBeOld, bool mayBeNew) {
    const Bytes now = readBytes(target());
    const bool isOld = now == old_;
    const bool isNew = now == new_;
    EXPECT_TRUE((isOld && mayBeOld) || (isNew && mayBeNew))
        << "target holds " << now.size() << " bytes, old " << isOld << ", new " << isNew;
    for (const std::string& name : folderNames(folder_.file("arch"))) {
      EXPECT_TRUE(name == "data.pak" || name.starts_with(".data.pak.lundrove-")) << name;
    }
    if (!isOld) {
      writeFile(target() + ".restore", old_);
      fs::rename(fsPath(target() + ".restore"), fsPath(target()));
    }
  }

  TempFolder folder_;
  Bytes old_;
  Bytes new_;
  std::uint32_t total_ = 0;
};

TEST_F(Win32KilledRebuild, AtChosenProgressPointsTheTargetIsOldOrCompleteNew) {
  const struct {
    const char* label;
    ProgressPoint point;
  } points[] = {
      {"at begin, temporary file just created", {ProgressEvent::kBegin, 0}},
      {"after the first block", {ProgressEvent::kAdvanceTo, kMiB}},
      {"inside the added file", {ProgressEvent::kAdvanceTo, 6 * kMiB}},
      {"every byte copied, before sync and rename", {ProgressEvent::kAdvanceTo, total_}},
      {"after the rename", {ProgressEvent::kEnd, 0}},
  };
  for (const auto& p : points) {
    SCOPED_TRACE(p.label);
    ASSERT_EQ(runChild(orders(p.point)), ChildEnd::kKilled);
    const bool afterRename = p.point.event == ProgressEvent::kEnd;
    checkAfterKill(!afterRename, afterRename);
  }
  // A rebuild in this process then works beside the leftovers.
  auto state = editedArchive(folder_.path());
  SilentProgress progress;
  ASSERT_TRUE(rebuildArchive(*state, target(), progress).ok());
  EXPECT_EQ(readBytes(target()), new_);
  EXPECT_EQ(folderNames(folder_.file("arch")), std::vector<std::string>{"data.pak"});
}

TEST_F(Win32KilledRebuild, AtTimedMomentsTheTargetIsOldOrCompleteNew) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(runChild(orders({})), ChildEnd::kSucceeded);
  const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  EXPECT_EQ(readBytes(target()), new_);
  checkAfterKill(false, true);
  for (const double share : {0.3, 0.6, 0.8, 0.9, 1.0, 1.1}) {
    SCOPED_TRACE(share);
    const auto delay = std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(static_cast<double>(whole.count()) * share));
    const ChildEnd end = runChild(orders({}), delay);
    ASSERT_NE(end, ChildEnd::kFailed);
    checkAfterKill(end == ChildEnd::kKilled, true);
  }
}

}  // namespace
}  // namespace lundrove::engine
