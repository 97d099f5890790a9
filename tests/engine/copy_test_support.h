#pragma once

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/archive_reader.h"
#include "engine/entry_edits.h"
#include "engine/entry_table.h"
#include "engine/progress_reporter.h"
#include "system/file.h"
#include "tests/engine/archive_fixture.h"
#include "tests/progress_calls.h"

// Helpers shared by the rebuild, extraction and block copy tests.
namespace lundrove::engine {

// Records every progress call in order.
class RecordingProgress final : public ProgressCallSink {
 public:
  using Call = ProgressCall;
  std::vector<Call> calls;
  std::vector<std::thread::id> threads;  // the thread of each call

 private:
  void onCall(const ProgressCall& call) override {
    calls.push_back(call);
    threads.push_back(std::this_thread::get_id());
  }
};

// begin(total), advances that only grow and end on `done`, end.
inline void expectStepsUpTo(const std::vector<RecordingProgress::Call>& calls, std::uint32_t total,
                            std::uint32_t done) {
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front(), begun(total));
  EXPECT_EQ(calls.back(), ended());
  std::uint32_t last = 0;
  for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
    EXPECT_EQ(calls[i].event, ProgressEvent::kAdvanceTo);
    EXPECT_GT(calls[i].value, last);
    last = calls[i].value;
  }
  EXPECT_EQ(last, done);
}

inline std::unique_ptr<ArchiveState> emptyState() {
  auto state = std::make_unique<ArchiveState>();
  resetArchive(*state);
  return state;
}

// The bytes of a file, or nothing when it cannot be opened.
inline std::optional<std::vector<std::byte>> bytesIfItOpens(const std::string& path) {
  std::ifstream in(fsPath(path), std::ios::binary);
  if (!in.is_open()) {
    return std::nullopt;
  }
  const std::vector<char> chars{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  std::vector<std::byte> bytes(chars.size());
  std::transform(chars.begin(), chars.end(), bytes.begin(),
                 [](char c) { return static_cast<std::byte>(c); });
  return bytes;
}

// The bytes of a file; none when it cannot be opened.
inline std::vector<std::byte> readBytes(const std::string& path) {
  return bytesIfItOpens(path).value_or(std::vector<std::byte>{});
}

// `count` bytes counting up from `seed`, so that misplaced data shows.
inline std::vector<std::byte> patternBytes(std::size_t count, unsigned seed = 1) {
  std::vector<std::byte> bytes(count);
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<std::byte>((i * 7 + seed) & 0xFFu);
  }
  return bytes;
}

// One file of an archive: its stored name and data.
struct StoredFile {
  std::string name;
  std::vector<std::byte> data;
};

// The archive this system writes for `files`: directory at 12, data in order.
inline std::vector<std::byte> compactArchive(const std::vector<StoredFile>& files) {
  const auto count = static_cast<std::int32_t>(files.size());
  std::vector<std::byte> out = headerBytes(12, count * 64);
  std::int32_t position = 12 + count * 64;
  for (const StoredFile& f : files) {
    append(out, recordBytes(f.name, position, static_cast<std::int32_t>(f.data.size())));
    position += static_cast<std::int32_t>(f.data.size());
  }
  for (const StoredFile& f : files) {
    append(out, f.data);
  }
  return out;
}

// An archive as other tools write it: data first, directory at the end.
inline std::vector<std::byte> directoryAtEndArchive(const std::vector<StoredFile>& files) {
  std::vector<std::byte> data;
  std::vector<std::byte> directory;
  std::int32_t position = 12;
  for (const StoredFile& f : files) {
    append(directory, recordBytes(f.name, position, static_cast<std::int32_t>(f.data.size())));
    append(data, f.data);
    position += static_cast<std::int32_t>(f.data.size());
  }
  std::vector<std::byte> out = headerBytes(position, static_cast<std::int32_t>(files.size()) * 64);
  append(out, data);
  append(out, directory);
  return out;
}

// Opens and loads the archive at `path`, as the open command does.
inline void openArchive(ArchiveState& state, const std::string& path) {
  ASSERT_TRUE(checkArchive(state, path).ok()) << path;
  state.setArchivePath(path);
  const LoadResult loaded = loadDirectory(state);
  ASSERT_TRUE(loaded.status.ok()) << path;
}

// Adds the file at `path` under `title` (its last part when empty).
inline void addFile(ArchiveState& state, const std::string& path, std::string title = {}) {
  if (title.empty()) {
    title = utf8Of(fsPath(path).filename());
  }
  ASSERT_TRUE(addExternalFile(state, path, title).ok()) << path;
}

inline void removeRow(ArchiveState& state, int index) {
  (void)deleteRow(state, index);
}

// The names in `folder`, sorted.
inline std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(fsPath(folder))) {
    names.push_back(utf8Of(item.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Makes the file layer refuse the calls in `refused` with their errno value,
// as a file system that lacks them does, and records every call it is asked
// about, refused or not; all calls go ahead again when the object goes.
class RefusedCalls {
 public:
  explicit RefusedCalls(std::map<system::FileCall, int> refused) : refused_(std::move(refused)) {
    system::setFileCallHook([this](system::FileCall call) {
      const std::lock_guard lock(mutex_);  // extractions ask from several threads
      asked.push_back(call);
      const auto it = refused_.find(call);
      return it == refused_.end() ? 0 : it->second;
    });
  }
  ~RefusedCalls() { system::setFileCallHook({}); }
  RefusedCalls(const RefusedCalls&) = delete;
  RefusedCalls& operator=(const RefusedCalls&) = delete;

  std::vector<system::FileCall> asked;

 private:
  std::mutex mutex_;
  std::map<system::FileCall, int> refused_;
};

#if !defined(_WIN32)
// Runs `body` in a child process whose files may not grow past `limitBytes`
// (a full disk, as root sees one too); true when the child ran and `body`
// returned true. A write past the limit then fails with EFBIG.
inline bool holdsUnderFileSizeLimit(rlim_t limitBytes, const std::function<bool()>& body) {
  const pid_t child = fork();
  if (child < 0) {
    return false;
  }
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{limitBytes, limitBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(body() ? 0 : 1);
  }
  int waitStatus = 0;
  return waitpid(child, &waitStatus, 0) == child && WIFEXITED(waitStatus) &&
         WEXITSTATUS(waitStatus) == 0;
}
#endif

}  // namespace lundrove::engine
