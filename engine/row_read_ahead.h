#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "engine/block_copy.h"
#include "engine/entry_table.h"
#include "engine/failure.h"
#include "engine/row_source.h"
#include "system/file.h"

namespace lundrove::engine {

// The most threads that read rows ahead of a rebuild's writing. Opening and
// reading a small file costs the system a little time each, which several
// threads spend side by side while the writer appends; more threads than
// this mostly crowd the memory the writer copies from.
inline constexpr unsigned kMaxReadAheadThreads = 4;

// Blocks read ahead per reading thread: enough that a thread slowed by a cold
// file does not hold the others up, few enough that memory stays a few MiB.
inline constexpr std::size_t kBlocksPerReadAheadThread = 2;

// One live row of a rebuild: its index and length.
struct PlannedRow {
  int index = 0;
  std::uint64_t length = 0;
};

// What reaches the new file in one block: consecutive rows of at most a copy
// block each, rows[first, end) of the plan, or one piece of a larger row
// (`piece`; end = first + 1), the part of it from `rowOffset` on. It starts
// at `position` in the new file and holds `bytes` in all (at most
// kCopyBlockSize). The pieces of one row follow each other and are read from
// one open file, as a copy of the whole row would read them.
struct RowBatch {
  std::size_t first = 0;
  std::size_t end = 0;
  std::uint64_t position = 0;
  std::size_t bytes = 0;
  std::uint64_t rowOffset = 0;
  bool piece = false;
  // A piece after the first of its row.
  [[nodiscard]] bool continuesRow() const { return piece && rowOffset > 0; }
};

// A batch as read: the bytes of its rows one behind the other. Rows before
// `failedAt` were read whole; when `failure` is set, the row at `failedAt`
// (a plan index) met it after `partial` of the batch's bytes for that row,
// which end `bytes`.
struct ReadBatch {
  std::span<const std::byte> bytes;
  std::size_t failedAt = 0;
  std::uint64_t partial = 0;
  std::optional<Failure> failure;
};

// Reads the batches of a rebuild on up to `threads` threads, a few blocks
// ahead of the writer, which takes them in order on its own thread; the
// pieces of one row are read by one thread, in order. Each row is opened, its file's identity taken
// from the open file (into `sourceIds[index]` for a row read from its own file) and its bytes read,
// just as a rebuild reading row after row does, so a file that changed since
// it was added fails the same way. With fewer than two threads, or when the
// system gives none, each batch is read on the writer's thread when taken.
// Nothing here reports progress: that is the writer's.
class RowReadAhead {
 public:
  RowReadAhead(const ArchiveState& state, std::span<const PlannedRow> rows,
               std::span<const RowBatch> batches,
               std::vector<std::optional<system::FileIdentity>>& sourceIds, unsigned threads);
  // Stops the reading threads and waits for them.
  ~RowReadAhead();
  RowReadAhead(const RowReadAhead&) = delete;
  RowReadAhead& operator=(const RowReadAhead&) = delete;

  // Waits for batch `batch`, the one after the last taken, and gives it; it
  // stays valid until release().
  [[nodiscard]] const ReadBatch& take(std::size_t batch);
  // The writer is done with the batch last taken: its memory may be reused.
  void release();

 private:
  // A block's memory and what was read into it. Its own condition tells the
  // writer that its batch is ready and the thread that fills it next that it
  // is free, so that each change wakes only who waits on it.
  struct Slot {
    CopyBuffer memory;
    ReadBatch read;
    std::size_t batch = 0;
    bool ready = false;
    std::condition_variable changed;
  };
  [[nodiscard]] Slot& slotFor(std::size_t batch) { return slots_[batch % slotCount_]; }

  void readBatch(std::size_t batch, Slot& slot, std::optional<RowSourceFile>& pieceSource);
  // Waits until batch `batch` may be read into its slot; false when stopping.
  bool waitForSlot(std::size_t batch);
  void work();
  void stop();

  const ArchiveState& state_;
  std::span<const PlannedRow> rows_;
  std::span<const RowBatch> batches_;
  std::vector<std::optional<system::FileIdentity>>& sourceIds_;
  std::unique_ptr<Slot[]> slots_;
  std::size_t slotCount_ = 0;
  std::optional<RowSourceFile> writerPieceSource_;  // when reading on the writer's thread
  std::mutex mutex_;
  std::size_t nextToRead_ = 0;  // the next batch a thread takes up
  std::size_t released_ = 0;    // the batches the writer is done with
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace lundrove::engine
