// Replacing outputs made durable together, then renamed in.
#include "engine/replacement_batch.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

#include "system/file.h"

namespace lundrove::engine {
namespace {

// Whether a failed sync of a whole file system only says it cannot be done
// that way here.
bool syncUnavailable(int rc) {
  return rc == EOPNOTSUPP || rc == ENOSYS || rc == EINVAL;
}

// The descriptors an extraction needs besides its waiting outputs: its
// folders (at most 256 open), sources, the archive and the program's own.
constexpr std::size_t kOtherFiles = 512;
constexpr std::size_t kFewestPerThread = 8;
constexpr std::size_t kMostPerThread = 512;

}  // namespace

ReplacementBatch::ReplacementBatch(unsigned threads) {
  const std::size_t limit = system::openFileLimit();
  const std::size_t room = limit > 2 * kOtherFiles ? limit - kOtherFiles : limit / 2;
  maxPerThread_ =
      std::clamp<std::size_t>(room / std::max(threads, 1u), kFewestPerThread, kMostPerThread);
}

void ReplacementBatch::add(Waiting waiting) {
  Queue& queue = queueOfThisThread();
  ++waiting.group->waiting;
  queue.push_back(std::move(waiting));
  if (queue.size() >= maxPerThread_) {
    settle(queue);
  }
}

void ReplacementBatch::settleGroupOf(const OutputGroup& group) {
  if (group.waiting > 0) {
    settle(queueOfThisThread());
  }
}

void ReplacementBatch::settleThisThread() {
  settle(queueOfThisThread());
}

void ReplacementBatch::settleAll() {
  for (auto& [thread, queue] : queues_) {
    settle(queue);
  }
}

std::vector<ReplacementBatch::Settled> ReplacementBatch::takeSettled() {
  const std::lock_guard lock(mutex_);
  return std::exchange(settled_, {});
}

int ReplacementBatch::syncStartedNow(const system::Folder& folder, std::uint64_t device) {
  std::unique_lock lock(mutex_);
  Syncs& syncs = syncs_[device];
  // The first sync to start from now on: the one running began before.
  const std::uint64_t wanted = syncs.started + 1;
  while (syncs.ended < wanted) {
    if (!syncs.running) {
      syncs.running = true;
      ++syncs.started;
      lock.unlock();
      const int rc = folder.syncFileSystem();
      lock.lock();
      syncs.running = false;
      syncs.ended = syncs.started;
      syncs.results.push_back(rc);
      syncEnded_.notify_all();
    } else {
      syncEnded_.wait(lock);
    }
  }
  return syncs.results[wanted - 1];
}

ReplacementBatch::Queue& ReplacementBatch::queueOfThisThread() {
  const std::lock_guard lock(mutex_);
  return queues_[std::this_thread::get_id()];
}

void ReplacementBatch::settle(Queue& queue) {
  if (queue.empty()) {
    return;
  }
  // The outputs waiting on each file system, found through their folders.
  std::map<const system::Folder*, std::uint64_t> deviceOf;
  std::map<std::uint64_t, std::vector<std::size_t>> onDevice;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const system::Folder* folder = &queue[i].out->folder();
    auto [found, added] = deviceOf.try_emplace(folder, 0);
    if (added) {
      system::FileIdentity id;
      // A folder that tells no device is a file system of its own.
      found->second = folder->identityOf(".", id) == 0 ? id.device : ~std::uint64_t{i};
    }
    onDevice[found->second].push_back(i);
  }
  // The bytes made durable: one sync of the file system where several
  // outputs wait on it, else (and where it cannot be synced whole) each file.
  std::vector<int> synced(queue.size(), 0);
  for (const auto& [device, outputs] : onDevice) {
    int whole = EOPNOTSUPP;
    if (outputs.size() > 1) {
      whole = syncStartedNow(queue[outputs.front()].out->folder(), device);
    }
    for (const std::size_t i : outputs) {
      synced[i] = syncUnavailable(whole) ? queue[i].out->file().sync() : whole;
    }
  }
  std::vector<Settled> done;
  done.reserve(queue.size());
  for (std::size_t i = 0; i < queue.size(); ++i) {
    Waiting& w = queue[i];
    --w.group->waiting;
    int rc = synced[i];
    if (rc == 0) {
      rc = w.out->commitStaged();
    } else {
      w.out->discard();
    }
    Settled settled{w.position, std::nullopt, std::nullopt};
    if (rc != 0) {
      settled.failure = Failure{FailureKind::kWriteFailed, std::move(w.shown), w.row, rc};
    } else {
      ++w.group->filesWritten;
      w.group->written.push_back({w.row, std::move(w.relative)});
      settled.replacement = std::move(w.replacing);
    }
    done.push_back(std::move(settled));
  }
  queue.clear();
  const std::lock_guard lock(mutex_);
  for (Settled& settled : done) {
    settled_.push_back(std::move(settled));
  }
}

}  // namespace lundrove::engine
