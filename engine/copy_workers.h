#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/block_copy.h"

namespace lundrove::engine {

// The most threads copies are spread over.
inline constexpr unsigned kMaxCopyThreads = 16;
// The most threads for small files. Every file made takes the lock of its
// folder to get its name and the locks of the file system's tables of
// files; past this many threads the others mostly spin on those locks,
// burning processor time for little or no gain in time.
inline constexpr unsigned kMaxNamingThreads = 3;
// Rows of at least this many bytes on average are mostly copied, not named:
// for them more threads still help.
inline constexpr std::uint64_t kCopyBoundRowBytes = std::uint64_t{256} * 1024;

// The threads copies are spread over here: one per processor this process may
// run on, at most kMaxCopyThreads; one where only one processor is free.
[[nodiscard]] unsigned copyThreadCount();
// The threads for `rows` files of `bytes` bytes together: copyThreadCount(),
// at most kMaxNamingThreads unless the rows are kCopyBoundRowBytes on
// average.
[[nodiscard]] unsigned copyThreadCount(std::size_t rows, std::uint64_t bytes);

// Runs job(i, buffer, progress) for every i below `count`, each on one of up
// to `threads` threads with that thread's buffer; jobs tell the bytes they
// copy to the progress they are given. Meanwhile the calling thread alone
// reports the bytes done by all of them to `progress`, on top of what it had
// done before, as they grow, so that the reporter is only ever called from
// the thread that called this. With one thread or one job, the jobs run on
// the calling thread and report directly. Returns when every job has ended.
using CopyJob = std::function<void(std::size_t, CopyBuffer&, CopyProgress&)>;
void runCopyJobs(std::size_t count, unsigned threads, ProgressCounter& progress,
                 const CopyJob& job);

// The same, with a first pass: prepare(i) runs for every i below `count`,
// spread over the same threads, and no job starts before every prepare(i)
// has ended. prepare copies nothing and reports no progress.
using PrepareJob = std::function<void(std::size_t)>;
void runCopyJobs(std::size_t count, unsigned threads, ProgressCounter& progress,
                 const PrepareJob& prepare, const CopyJob& job);

// The same, and each thread that ran jobs (the calling thread when they ran
// there) calls end() once after its last one, before this returns.
using EndJob = std::function<void()>;
void runCopyJobs(std::size_t count, unsigned threads, ProgressCounter& progress,
                 const PrepareJob& prepare, const CopyJob& job, const EndJob& end);

}  // namespace lundrove::engine
