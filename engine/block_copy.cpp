// Copies between files and the progress they report.
#include "engine/block_copy.h"

#include <algorithm>
#include <limits>

namespace lundrove::engine {
namespace {

constexpr std::size_t kPageSize = 4096;

std::uint32_t shownValue(std::uint64_t value) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

// One block through memory: read, then write what was read.
struct BlockOutcome {
  std::size_t bytes = 0;
  int readError = 0;
  int writeError = 0;
};

BlockOutcome copyThroughMemory(const system::File& source, std::uint64_t offset, std::size_t want,
                               system::File& out, std::uint64_t outPosition, CopyBuffer& buffer) {
  BlockOutcome outcome;
  const std::span<std::byte> block = buffer.blockFor(outPosition).first(want);
  const system::IoResult read = source.readAt(offset, block);
  if (read.bytes > 0) {
    if (const int rc = out.writeAll(block.first(read.bytes)); rc != 0) {
      outcome.writeError = rc;
      return outcome;
    }
  }
  outcome.bytes = read.bytes;
  outcome.readError = read.osError;
  return outcome;
}

// A row smaller than a block, read behind the bytes gathered before it.
CopyResult gatherRow(const system::File& source, std::uint64_t offset, std::size_t length,
                     system::File& out, std::uint64_t outPosition, CopyBuffer& buffer,
                     CopyProgress& progress) {
  CopyResult result;
  const std::span<std::byte> room = buffer.gatherRoom(out, outPosition, length, result.writeError);
  if (result.writeError != 0) {
    return result;
  }
  const system::IoResult read = source.readAt(offset, room);
  buffer.keep(read.bytes);
  result.copied = read.bytes;
  result.readError = read.osError;
  progress.advance(read.bytes);
  return result;
}

}  // namespace

ProgressCounter::~ProgressCounter() {
  end();
}

void ProgressCounter::begin(std::uint64_t total) {
  end();
  done_ = 0;
  open_ = true;
  reporter_.begin(shownValue(total));
}

void ProgressCounter::advance(std::uint64_t bytes) {
  if (bytes == 0) {
    return;
  }
  done_ += bytes;
  reporter_.advanceTo(shownValue(done_));
}

void ProgressCounter::advanceTo(std::uint64_t done) {
  if (done > done_) {
    advance(done - done_);
  }
}

void ProgressCounter::end() {
  if (open_) {
    open_ = false;
    reporter_.end();
  }
}

std::span<std::byte> CopyBuffer::blockFor(std::uint64_t position) {
  if (!bytes_) {
    bytes_ = std::make_unique_for_overwrite<std::byte[]>(kCopyBlockSize + kPageSize);
  }
  const auto address = reinterpret_cast<std::uintptr_t>(bytes_.get());
  const std::size_t wanted = static_cast<std::size_t>(position % kPageSize);
  const std::size_t skip = (wanted + kPageSize - address % kPageSize) % kPageSize;
  return {bytes_.get() + skip, kCopyBlockSize};
}

std::span<std::byte> CopyBuffer::gatherRoom(system::File& out, std::uint64_t position,
                                            std::size_t length, int& writeError) {
  if (gathered_ + length > kCopyBlockSize) {
    if (const int rc = flush(out); rc != 0) {
      writeError = rc;
      return {};
    }
  }
  if (gathered_ == 0) {
    block_ = blockFor(position);
  }
  return block_.subspan(gathered_, length);
}

int CopyBuffer::flush(system::File& out) {
  if (gathered_ == 0) {
    return 0;
  }
  const std::size_t bytes = gathered_;
  gathered_ = 0;
  return out.writeAll(block_.first(bytes));
}

bool kernelCopyFits(std::uint64_t length, std::uint64_t offset, std::uint64_t outPosition) {
  const std::uint64_t outPlace = outPosition % kPageSize;
  return length >= kKernelCopyStep && (outPlace == 0 || outPlace == offset % kPageSize);
}

CopyResult copyBlocks(const system::File& source, std::uint64_t offset, std::uint64_t length,
                      system::File& out, std::uint64_t outPosition, CopyBuffer& buffer,
                      CopyProgress& progress) {
  CopyResult result;
  // The system's copy is the faster one for rows of a step or more that it
  // writes into the output's pages from their start, or from the same place
  // in their pages on both sides. Smaller rows, and rows bound for the middle
  // of a page from elsewhere in one, go faster through a block placed like
  // the output's pages.
  const bool kernel = kernelCopyFits(length, offset, outPosition) && buffer.kernelCopies();
  if (buffer.gathers() && !kernel && length < kCopyBlockSize) {
    return gatherRow(source, offset, static_cast<std::size_t>(length), out, outPosition, buffer,
                     progress);
  }
  // What was gathered goes out before anything that follows it.
  if (const int rc = buffer.flush(out); rc != 0) {
    result.writeError = rc;
    return result;
  }
  while (result.copied < length) {
    const std::uint64_t left = length - result.copied;
    const std::uint64_t from = offset + result.copied;
    if (kernel && buffer.kernelCopies()) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kKernelCopyStep, left));
      const system::IoResult moved = source.copyTo(from, want, out);
      result.copied += moved.bytes;
      progress.advance(moved.bytes);
      if (moved.osError == 0) {
        if (moved.bytes < want) {
          return result;
        }
        continue;
      }
      // The system does not copy these files on its own (EXDEV: two file
      // systems, EINVAL or EOPNOTSUPP: one that lacks the call, ENOSYS: a
      // system without it), or the copy met an error it does not place on
      // either side. Memory from here on: a real error comes back there as
      // a failed read or a failed write.
      buffer.refuseKernelCopies();
    }
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBlockSize, length - result.copied));
    const BlockOutcome block = copyThroughMemory(source, offset + result.copied, want, out,
                                                 outPosition + result.copied, buffer);
    if (block.writeError != 0) {
      result.writeError = block.writeError;
      return result;
    }
    result.copied += block.bytes;
    progress.advance(block.bytes);
    if (block.readError != 0) {
      result.readError = block.readError;
      return result;
    }
    if (block.bytes < want) {
      return result;
    }
  }
  return result;
}

}  // namespace lundrove::engine
