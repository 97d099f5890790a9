// Copy jobs spread over threads, their progress told by the calling thread.
#include "engine/copy_workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "system/file.h"

namespace lundrove::engine {
namespace {

// How often the calling thread passes the bytes done on: more often than the
// progress window can show them.
constexpr std::chrono::milliseconds kReportInterval{5};

// The bytes done by every thread together.
class SharedCount final : public CopyProgress {
 public:
  explicit SharedCount(std::atomic<std::uint64_t>& done) : done_(done) {}
  void advance(std::uint64_t bytes) override { done_.fetch_add(bytes, std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t>& done_;
};

void runOnThisThread(std::size_t count, ProgressCounter& progress, const PrepareJob* prepare,
                     const CopyJob& job, const EndJob* end) {
  if (prepare != nullptr) {
    for (std::size_t i = 0; i < count; ++i) {
      (*prepare)(i);
    }
  }
  CopyBuffer buffer;
  for (std::size_t i = 0; i < count; ++i) {
    job(i, buffer, progress);
  }
  if (end != nullptr) {
    (*end)();
  }
}

// The first pass shared by the threads: each takes the next index left, and
// waits, once none is left, until every one taken has ended.
class PreparePass {
 public:
  PreparePass(std::size_t count, const PrepareJob* prepare) : count_(count), prepare_(prepare) {}

  void run() {
    if (prepare_ == nullptr) {
      return;
    }
    for (std::size_t i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
      (*prepare_)(i);
      const std::lock_guard lock(mutex_);
      if (++ended_ == count_) {
        allEnded_.notify_all();
      }
    }
    std::unique_lock lock(mutex_);
    allEnded_.wait(lock, [this] { return ended_ == count_; });
  }

 private:
  std::size_t count_;
  const PrepareJob* prepare_;
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable allEnded_;
  std::size_t ended_ = 0;
};

void runJobs(std::size_t count, unsigned threads, ProgressCounter& progress,
             const PrepareJob* prepare, const CopyJob& job, const EndJob* end) {
  const std::size_t wanted = std::min<std::size_t>(threads, count);
  if (wanted <= 1) {
    runOnThisThread(count, progress, prepare, job, end);
    return;
  }
  PreparePass preparePass(count, prepare);
  // The jobs' bytes come on top of what the counter had done before them.
  const std::uint64_t before = progress.done();
  std::atomic<std::size_t> next{0};
  std::atomic<std::uint64_t> done{0};
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t running = 0;
  auto work = [&] {
    preparePass.run();
    CopyBuffer buffer;
    SharedCount counter(done);
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      job(i, buffer, counter);
    }
    if (end != nullptr) {
      (*end)();
    }
    const std::lock_guard lock(mutex);
    --running;
    ended.notify_one();
  };
  std::vector<std::thread> pool;
  pool.reserve(wanted);
  for (std::size_t t = 0; t < wanted; ++t) {
    const std::lock_guard lock(mutex);
    try {
      pool.emplace_back(work);
      ++running;
    } catch (const std::system_error&) {
      // The system has no thread to spare: the ones started do the work.
      break;
    }
  }
  if (pool.empty()) {
    runOnThisThread(count, progress, prepare, job, end);
    return;
  }
  std::unique_lock lock(mutex);
  while (running > 0) {
    ended.wait_for(lock, kReportInterval);
    lock.unlock();
    progress.advanceTo(before + done.load(std::memory_order_relaxed));
    lock.lock();
  }
  lock.unlock();
  for (std::thread& t : pool) {
    t.join();
  }
  progress.advanceTo(before + done.load());
}

}  // namespace

unsigned copyThreadCount() {
  return std::clamp(system::usableProcessorCount(), 1u, kMaxCopyThreads);
}

unsigned copyThreadCount(std::size_t rows, std::uint64_t bytes) {
  const unsigned most = copyThreadCount();
  const bool copyBound = rows > 0 && bytes / rows >= kCopyBoundRowBytes;
  return copyBound ? most : std::min(most, kMaxNamingThreads);
}

void runCopyJobs(std::size_t count, unsigned threads, ProgressCounter& progress,
                 const CopyJob& job) {
  runJobs(count, threads, progress, nullptr, job, nullptr);
}

void runCopyJobs(std::size_t count, unsigned threads, ProgressCounter& progress,
                 const PrepareJob& prepare, const CopyJob& job) {
  runJobs(count, threads, progress, &prepare, job, nullptr);
}

void runCopyJobs(std::size_t count, unsigned threads, ProgressCounter& progress,
                 const PrepareJob& prepare, const CopyJob& job, const EndJob& end) {
  runJobs(count, threads, progress, &prepare, job, &end);
}

}  // namespace lundrove::engine
