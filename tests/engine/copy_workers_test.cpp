#include "engine/copy_workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tests/engine/copy_test_support.h"

namespace lundrove::engine {
namespace {

// Every job runs exactly once, whatever the threads and jobs; the reporter
// hears only from the calling thread and ends on the bytes of all jobs.
TEST(CopyJobs, EveryJobRunsOnceAndProgressComesFromTheCallingThread) {
  for (const unsigned threads : {1u, 2u, 8u}) {
    for (const std::size_t jobs : {std::size_t{0}, std::size_t{1}, std::size_t{50}}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << jobs << " jobs");
      std::vector<std::atomic<int>> runs(jobs);
      std::atomic<int> onCaller{0};
      const std::thread::id caller = std::this_thread::get_id();
      RecordingProgress recorder;
      std::uint64_t total = 0;
      for (std::size_t i = 0; i < jobs; ++i) {
        total += i + 1;
      }
      {
        ProgressCounter progress(recorder);
        progress.begin(total);
        runCopyJobs(jobs, threads, progress, [&](std::size_t i, CopyBuffer&, CopyProgress& p) {
          runs[i].fetch_add(1);
          if (std::this_thread::get_id() == caller) {
            onCaller.fetch_add(1);
          }
          p.advance(i + 1);
        });
      }
      for (std::size_t i = 0; i < jobs; ++i) {
        EXPECT_EQ(runs[i].load(), 1) << "job " << i;
      }
      // Jobs leave the calling thread only when there are threads to spread
      // them over and more than one job.
      const bool spread = threads > 1 && jobs > 1;
      EXPECT_EQ(onCaller.load(), spread ? 0 : static_cast<int>(jobs));
      if (total > 0) {
        expectStepsUpTo(recorder.calls, static_cast<std::uint32_t>(total),
                        static_cast<std::uint32_t>(total));
      }
      for (const std::thread::id id : recorder.threads) {
        EXPECT_EQ(id, caller);
      }
    }
  }
}

// A run of jobs on a counter that has bytes done already (one batch of many)
// carries on from them: the figures keep growing and end on the sum.
TEST(CopyJobs, ProgressCarriesOnFromBytesDoneBefore) {
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    constexpr std::size_t kJobs = 50;
    constexpr std::uint64_t kBefore = 1000;
    RecordingProgress recorder;
    {
      ProgressCounter progress(recorder);
      progress.begin(kBefore + kJobs);
      progress.advance(kBefore);
      runCopyJobs(kJobs, threads, progress,
                  [](std::size_t, CopyBuffer&, CopyProgress& p) { p.advance(1); });
    }
    expectStepsUpTo(recorder.calls, kBefore + kJobs, kBefore + kJobs);
  }
}

// The first pass runs once for every index, spread over the threads too, and
// has ended for every index before the first job starts.
TEST(CopyJobs, EveryPrepareEndsBeforeTheFirstJob) {
  for (const unsigned threads : {1u, 2u, 8u}) {
    for (const std::size_t jobs : {std::size_t{0}, std::size_t{1}, std::size_t{50}}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << jobs << " jobs");
      std::vector<std::atomic<int>> prepared(jobs);
      std::atomic<std::size_t> preparedCount{0};
      std::atomic<int> jobsTooEarly{0};
      std::vector<std::atomic<int>> runs(jobs);
      RecordingProgress recorder;
      {
        ProgressCounter progress(recorder);
        progress.begin(jobs);
        runCopyJobs(
            jobs, threads, progress,
            [&](std::size_t i) {
              // Slow enough that a job started early would see it unfinished.
              std::this_thread::sleep_for(std::chrono::microseconds(200));
              prepared[i].fetch_add(1);
              preparedCount.fetch_add(1);
            },
            [&](std::size_t i, CopyBuffer&, CopyProgress& p) {
              if (preparedCount.load() != jobs) {
                jobsTooEarly.fetch_add(1);
              }
              runs[i].fetch_add(1);
              p.advance(1);
            });
      }
      EXPECT_EQ(jobsTooEarly.load(), 0);
      for (std::size_t i = 0; i < jobs; ++i) {
        EXPECT_EQ(prepared[i].load(), 1) << "prepare " << i;
        EXPECT_EQ(runs[i].load(), 1) << "job " << i;
      }
    }
  }
}

// Each thread that ran jobs ends once, after its last job and before the
// call returns; no job runs on a thread after its end.
TEST(CopyJobs, EachThreadEndsOnceAfterItsLastJob) {
  for (const unsigned threads : {1u, 2u, 8u}) {
    for (const std::size_t jobs : {std::size_t{0}, std::size_t{1}, std::size_t{50}}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << jobs << " jobs");
      std::mutex mutex;
      std::map<std::thread::id, int> endsOf;
      std::set<std::thread::id> ranJobs;
      int jobsAfterEnd = 0;
      std::size_t jobsRun = 0;
      RecordingProgress recorder;
      {
        ProgressCounter progress(recorder);
        progress.begin(jobs);
        runCopyJobs(
            jobs, threads, progress, [](std::size_t) {},
            [&](std::size_t, CopyBuffer&, CopyProgress& p) {
              const std::lock_guard lock(mutex);
              ranJobs.insert(std::this_thread::get_id());
              jobsAfterEnd += endsOf.contains(std::this_thread::get_id()) ? 1 : 0;
              ++jobsRun;
              p.advance(1);
            },
            [&] {
              const std::lock_guard lock(mutex);
              ++endsOf[std::this_thread::get_id()];
            });
        EXPECT_EQ(jobsRun, jobs);
      }
      EXPECT_EQ(jobsAfterEnd, 0);
      for (const std::thread::id id : ranJobs) {
        EXPECT_EQ(endsOf[id], 1);
      }
      for (const auto& [id, ends] : endsOf) {
        EXPECT_EQ(ends, 1);
      }
      EXPECT_FALSE(endsOf.empty());
    }
  }
}

// Small files get at most kMaxNamingThreads threads, which is what speeds
// naming them; rows large enough to be mostly copying get every processor.
TEST(CopyJobs, SmallFilesGetFewThreadsAndLargeOnesEveryProcessor) {
  const unsigned most = copyThreadCount();
  const struct {
    std::size_t rows;
    std::uint64_t bytes;
    unsigned expected;
  } cases[] = {
      {8000, 8000 * 4096, std::min(most, kMaxNamingThreads)},
      {0, 0, std::min(most, kMaxNamingThreads)},
      {200, 200 * kCopyBoundRowBytes, most},
      {2, kCopyBoundRowBytes, std::min(most, kMaxNamingThreads)},
      {1, std::uint64_t{1} << 30, most},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.bytes << " bytes");
    EXPECT_EQ(copyThreadCount(c.rows, c.bytes), c.expected);
  }
}

}  // namespace
}  // namespace lundrove::engine
