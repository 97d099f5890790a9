#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/file.h"
#include "engine/progress_reporter.h"

namespace lundrove::engine {

// Data moves between files in blocks of this size.
inline constexpr std::size_t kCopyBlockSize = std::size_t{1} << 20;

// Drives a ProgressReporter for one copy operation: Begin and SetTotal at the
// start, StepTo with the bytes done so far after every block, End at the end.
// The reporter never sees more than one call per block.
class ProgressCounter {
 public:
  explicit ProgressCounter(ProgressReporter& reporter) : reporter_(reporter) {}
  ~ProgressCounter();
  ProgressCounter(const ProgressCounter&) = delete;
  ProgressCounter& operator=(const ProgressCounter&) = delete;

  // Begin, then SetTotal(total); a total beyond 32 bits is shown as the
  // largest 32-bit value.
  void begin(std::uint64_t total);
  // Adds `bytes` to the bytes done and reports the new figure.
  void advance(std::uint64_t bytes);
  // End; also done by the destructor when begin() was called and end() not.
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

// The buffer of one copy operation, allocated once and reused for every file.
class CopyBuffer {
 public:
  CopyBuffer() : bytes_(kCopyBlockSize) {}
  [[nodiscard]] std::span<std::byte> span() { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

// Copies up to `length` bytes of `source` from `offset` to the current
// position of `out`, block by block, reporting each block to `progress`.
// Stops at the end of the source, on a read error or on a write error.
[[nodiscard]] CopyResult copyBlocks(const File& source, std::uint64_t offset, std::uint64_t length,
                                    File& out, CopyBuffer& buffer, ProgressCounter& progress);

}  // namespace lundrove::engine
