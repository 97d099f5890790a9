// Block copies between files and the progress they report.
#include "engine/block_copy.h"

#include <algorithm>
#include <limits>

namespace lundrove::engine {
namespace {

std::uint32_t shownValue(std::uint64_t value) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

ProgressCounter::~ProgressCounter() {
  end();
}

void ProgressCounter::begin(std::uint64_t total) {
  end();
  done_ = 0;
  open_ = true;
  reporter_.progress(kProgressBegin, 0);
  reporter_.progress(kProgressSetTotal, shownValue(total));
}

void ProgressCounter::advance(std::uint64_t bytes) {
  if (bytes == 0) {
    return;
  }
  done_ += bytes;
  reporter_.progress(kProgressStepTo, shownValue(done_));
}

void ProgressCounter::end() {
  if (open_) {
    open_ = false;
    reporter_.progress(kProgressEnd, 0);
  }
}

CopyResult copyBlocks(const File& source, std::uint64_t offset, std::uint64_t length, File& out,
                      CopyBuffer& buffer, ProgressCounter& progress) {
  CopyResult result;
  const std::span<std::byte> block = buffer.span();
  while (result.copied < length) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), length - result.copied));
    const IoResult read = source.readAt(offset + result.copied, block.first(want));
    if (read.bytes > 0) {
      if (const int rc = out.writeAll(block.first(read.bytes)); rc != 0) {
        result.writeError = rc;
        return result;
      }
      result.copied += read.bytes;
      progress.advance(read.bytes);
    }
    if (read.osError != 0) {
      result.readError = read.osError;
      return result;
    }
    if (read.bytes < want) {
      return result;
    }
  }
  return result;
}

}  // namespace lundrove::engine
