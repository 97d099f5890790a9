#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/extraction.h"
#include "engine/failure.h"
#include "engine/output_file.h"
#include "engine/row_extraction.h"

namespace lundrove::engine {

// The outputs of an extraction that replace files, made durable together
// instead of one sync each. Each comes complete under a temporary name beside
// the file it replaces (OutputFile::stageReplacing) and waits on the thread
// that wrote it; when that thread settles, the file system of each folder is
// synced once (each file on its own where the system cannot, or for a lone
// file), and only then is each output renamed over what it replaces, in the
// order added. Until its rename the old file stands whole, so a crash at any
// point leaves each output old or complete, at most a temporary beside it.
// Every thread of the extraction settles its own outputs, side by side.
class ReplacementBatch {
 public:
  // For an extraction on up to `threads` threads: each may keep waiting its
  // share of the files this process may hold open, beside the folders and
  // sources of the extraction.
  explicit ReplacementBatch(unsigned threads);

  // One staged output and what its row reports once it is renamed in.
  struct Waiting {
    std::unique_ptr<OutputFile> out;
    OutputGroup* group = nullptr;  // written by this thread alone meanwhile
    std::size_t position = 0;      // in the rows asked for
    int row = -1;
    std::string relative;                  // as OutputGroup::Written keeps it
    std::string shown;                     // the output as the report shows it
    std::optional<Replacement> replacing;  // the earlier row of this run it replaces
  };

  // What became of a waiting output: renamed in (its replacement, if any),
  // or the failure that dropped it and left the old file as it was.
  struct Settled {
    std::size_t position = 0;
    std::optional<Failure> failure;
    std::optional<Replacement> replacement;
  };

  // Takes a staged output, to wait on the calling thread; settles that
  // thread's outputs when they are its share.
  void add(Waiting waiting);
  // Settles the calling thread's outputs when one of `group` waits there,
  // so that the group's next row meets that output in place.
  void settleGroupOf(const OutputGroup& group);
  // Syncs and renames the outputs waiting on the calling thread.
  void settleThisThread();
  // The same for every thread, once they have all ended.
  void settleAll();
  // What became of the outputs settled since the last call.
  [[nodiscard]] std::vector<Settled> takeSettled();

 private:
  using Queue = std::vector<Waiting>;
  [[nodiscard]] Queue& queueOfThisThread();
  void settle(Queue& queue);
  // Syncs the file system `device` of `folder` with a sync that starts after
  // this call: one that another thread starts later serves this one too.
  [[nodiscard]] int syncStartedNow(const system::Folder& folder, std::uint64_t device);

  // The syncs of one file system: how many were started and how many ended,
  // and the result of each.
  struct Syncs {
    std::uint64_t started = 0;
    std::uint64_t ended = 0;
    bool running = false;
    std::vector<int> results;
  };

  std::size_t maxPerThread_;
  std::mutex mutex_;  // guards everything below, not the queues
  std::condition_variable syncEnded_;
  std::map<std::thread::id, Queue> queues_;
  std::map<std::uint64_t, Syncs> syncs_;
  std::vector<Settled> settled_;
};

}  // namespace lundrove::engine
