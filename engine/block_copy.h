#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/progress_reporter.h"
#include "system/file.h"

namespace lundrove::engine {

// Data moves between files inside the system in steps of this size where
// the file system can copy on its own, else through memory in blocks of
// kCopyBlockSize. Each step or block is one progress report.
inline constexpr std::size_t kKernelCopyStep = std::size_t{8} << 20;
inline constexpr std::size_t kCopyBlockSize = std::size_t{1} << 20;

// Where a copy tells the bytes it has moved.
class CopyProgress {
 public:
  virtual void advance(std::uint64_t bytes) = 0;

 protected:
  ~CopyProgress() = default;
};

// Drives a ProgressReporter for one copy operation: begin with the total at
// the start, advanceTo with the bytes done so far after every step, end at
// the end. The reporter never sees more than one call per step.
class ProgressCounter final : public CopyProgress {
 public:
  explicit ProgressCounter(ProgressReporter& reporter) : reporter_(reporter) {}
  ~ProgressCounter();
  ProgressCounter(const ProgressCounter&) = delete;
  ProgressCounter& operator=(const ProgressCounter&) = delete;

  // Begins with `total`; a total beyond 32 bits is shown as the largest
  // 32-bit value.
  void begin(std::uint64_t total);
  // Adds `bytes` to the bytes done and reports the new figure.
  void advance(std::uint64_t bytes) override;
  // Reports `done` bytes done in all when that is more than reported so far.
  void advanceTo(std::uint64_t done);
  // The bytes done so far.
  [[nodiscard]] std::uint64_t done() const { return done_; }
  // Ends; also done by the destructor when begin() was called and end() not.
  void end();

 private:
  ProgressReporter& reporter_;
  std::uint64_t done_ = 0;
  bool open_ = false;
};

// How a block copy went. `copied` bytes reached the output; a copy that
// stopped early without an error met the end of its source.
struct CopyResult {
  std::uint64_t copied = 0;
  int readError = 0;
  int writeError = 0;
};

// What one copy operation keeps from file to file: whether the system copies
// between its files on its own, and the memory block used where it does not
// (allocated on first use). A buffer made to gather keeps the bytes of rows
// smaller than a block and writes them to their one output together when the
// block is full, before anything else is written there, and on flush().
class CopyBuffer {
 public:
  enum class Writes { kEachRow, kGathered };
  explicit CopyBuffer(Writes writes = Writes::kEachRow) : gathers_(writes == Writes::kGathered) {}

  // A block of kCopyBlockSize bytes that starts at the same offset within a
  // page as `position`, the output's position it is written to, so that the
  // system copies it into the file whole pages at a time.
  [[nodiscard]] std::span<std::byte> blockFor(std::uint64_t position);

  [[nodiscard]] bool kernelCopies() const { return kernelCopies_; }
  // The file system refused a copy on its own: use memory from now on.
  void refuseKernelCopies() { kernelCopies_ = false; }

  [[nodiscard]] bool gathers() const { return gathers_; }
  // Room for `length` more gathered bytes bound for `position` (where the
  // gathered ones end), after writing the gathered ones to `out` when they
  // would not fit. Empty when the write failed (`writeError` then holds it).
  [[nodiscard]] std::span<std::byte> gatherRoom(system::File& out, std::uint64_t position,
                                                std::size_t length, int& writeError);
  // Counts `bytes` of the room just given as gathered.
  void keep(std::size_t bytes) { gathered_ += bytes; }
  // Writes the gathered bytes to `out`. Returns 0 or the errno value.
  [[nodiscard]] int flush(system::File& out);

 private:
  // Made on first use and left uninitialised: every byte handed out is
  // written before it is read, and most operations copy far less than a
  // block, so filling it with zeros would cost more than the copy.
  std::unique_ptr<std::byte[]> bytes_;
  std::span<std::byte> block_;  // where the gathered bytes start
  std::size_t gathered_ = 0;
  bool gathers_ = false;
  bool kernelCopies_ = true;
};

// Whether copyBlocks() asks the system to copy a row of `length` bytes from
// `offset` in its source to `outPosition` in its output on its own: the row
// is a step or longer and the output's position is at the start of a page
// or at the same place in its page as `offset`.
[[nodiscard]] bool kernelCopyFits(std::uint64_t length, std::uint64_t offset,
                                  std::uint64_t outPosition);

// Copies up to `length` bytes of `source` from `offset` to the current
// position of `out` (which is at `outPosition`), reporting each step to
// `progress`: inside the system where the file system can, the row is a step
// or longer and the output's position is at the start of a page or at the
// same place in its page as `offset`; else through memory, gathered there
// when the buffer gathers and the row is smaller than a block. Stops at the
// end of the source, on a read error or on a write error.
[[nodiscard]] CopyResult copyBlocks(const system::File& source, std::uint64_t offset,
                                    std::uint64_t length, system::File& out,
                                    std::uint64_t outPosition, CopyBuffer& buffer,
                                    CopyProgress& progress);

}  // namespace lundrove::engine
