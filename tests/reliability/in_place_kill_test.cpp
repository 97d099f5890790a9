// An edit in place killed before, between or after any of its writes and
// syncs leaves the archive whole: the old one (with a tail nobody points at)
// until the header's write, the new one after it, as the tests' own reader
// and an independent one in Python read it; and no byte of the old archive
// is ever overwritten. On the local disk and on a FAT volume.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/in_place_edit.h"
#include "system/file.h"
#include "tests/engine/copy_test_support.h"
#include "tests/engine/entry_reader.h"
#include "tests/reliability/fat_volume.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;
constexpr std::uint32_t kMiB = 1u << 20;

// What the Python reader prints for the file at `path`; "unreadable" when
// it finds no whole archive there.
std::string pythonEntries(const std::string& path) {
  const std::string command =
      "python3 '" LUNDROVE_RELIABILITY_DIR "/pak_entries.py' '" + path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return "cannot run python3";
  }
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    out.append(buffer, n);
  }
  return ::pclose(pipe) == 0 ? out : "unreadable";
}

bool pythonIsThere() {
  return std::system("python3 -c '' 2>/dev/null") == 0;
}

// One edit of the table, as add or delete makes it.
struct Edit {
  const char* label;
  std::function<void(ArchiveState&, const std::string& folder)> apply;
};

// The counts of the file calls an edit makes that the hook is asked about.
int editCalls(const std::function<EditResult()>& edit) {
  int calls = 0;
  system::setFileCallHook([&](system::FileCall) {
    ++calls;
    return 0;
  });
  const EditResult result = edit();
  system::setFileCallHook({});
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(result.rewritten, RewriteReason::kNone);
  return calls;
}

// Edits the archive in `folder` with each edit, killed before each of its
// calls in turn and once not at all, and checks what is left each time.
void killAtEveryStep(const std::string& folder, const std::string& sources) {
  const std::string archive = folder + "/data.pak";
  const Bytes old = directoryAtEndArchive(
      {{"big", patternBytes(2 * kMiB, 1)}, {"mid", patternBytes(5000, 2)}, {"c", textBytes("c")}});
  writeFile(sources + "/add.bin", patternBytes(3 * kMiB + 5, 3));
  writeFile(sources + "/c", textBytes("new c"));
  writeFile(sources + "/small", patternBytes(70, 4));
  const Edit edits[] = {{"add of two files",
                         [&](ArchiveState& s, const std::string& from) {
                           addFile(s, from + "/add.bin");
                           addFile(s, from + "/small");
                         }},
                        {"delete", [](ArchiveState& s, const std::string&) { removeRow(s, 1); }},
                        {"replace", [](ArchiveState& s, const std::string& from) {
                           removeRow(s, 2);
                           addFile(s, from + "/c");
                         }}};
  const std::string oldCopy = sources + "/old.pak";
  const std::string newCopy = sources + "/new.pak";
  writeFile(oldCopy, old);
  const std::string pythonOld = pythonEntries(oldCopy);
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.label);
    const auto prepared = [&] {
      writeFile(archive + ".fresh", old);
      fs::rename(fsPath(archive + ".fresh"), fsPath(archive));
      auto state = emptyState();
      openArchive(*state, archive);
      edit.apply(*state, sources);
      return state;
    };
    // Once through, for the new archive and the number of calls.
    std::unique_ptr<ArchiveState> state = prepared();
    SilentProgress silent;
    const int calls = editCalls([&] { return editArchive(*state, {}, silent); });
    const Bytes expected = readBytes(archive);
    ASSERT_GE(calls, 4);  // the tail's writes, a sync, the header, a sync
    writeFile(newCopy, expected);
    const std::string pythonNew = pythonEntries(newCopy);
    ASSERT_NE(pythonNew, pythonOld);
    const int headerCall = calls - 1;

    for (int killAt = 1; killAt <= calls + 1; ++killAt) {
      SCOPED_TRACE("killed before call " + std::to_string(killAt) + " of " + std::to_string(calls));
      state = prepared();
      const pid_t child = fork();
      if (child == 0) {
        int call = 0;
        system::setFileCallHook([&](system::FileCall) {
          if (++call == killAt) {
            std::raise(SIGKILL);
          }
          return 0;
        });
        SilentProgress progress;
        _exit(editArchive(*state, {}, progress).ok() ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      if (killAt <= calls) {
        ASSERT_TRUE(WIFSIGNALED(status));
      } else {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
      const Bytes now = readBytes(archive);
      const bool mayBeOld = killAt <= headerCall;
      ASSERT_GE(now.size(), old.size());
      // Nothing the old archive points at was written over.
      EXPECT_TRUE(std::equal(old.begin() + 12, old.end(), now.begin() + 12));
      if (mayBeOld) {
        EXPECT_TRUE(std::equal(old.begin(), old.end(), now.begin()));
        EXPECT_EQ(readEntries(now), readEntries(old));
        EXPECT_EQ(pythonEntries(archive), pythonOld);
      } else {
        EXPECT_EQ(now, expected);
        EXPECT_EQ(pythonEntries(archive), pythonNew);
      }
    }
  }
}

TEST(KilledEditInPlace, OnTheLocalDiskTheArchiveIsAlwaysOldOrNew) {
  if (!pythonIsThere()) {
    GTEST_SKIP() << "python3 is missing";
  }
  TempFolder folder;
  killAtEveryStep(folder.path(), folder.path());
}

TEST(KilledEditInPlace, OnFatTheArchiveIsAlwaysOldOrNew) {
  if (!pythonIsThere()) {
    GTEST_SKIP() << "python3 is missing";
  }
  TempFolder folder;
  FatVolume fat(folder.path());
  if (!fat.mounted()) {
    GTEST_SKIP() << "no FAT volume: " << fat.skipReason();
  }
  killAtEveryStep(fat.path(), folder.path());
  EXPECT_TRUE(fat.unmount());
}

}  // namespace
}  // namespace lundrove::engine
