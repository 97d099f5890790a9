// File-to-file copies inside the kernel (Linux copy_file_range).
#include <unistd.h>

#include <cerrno>

#include "engine/kernel_copy.h"

namespace lundrove::engine {

IoResult copyInKernel(const File& source, std::uint64_t offset, std::uint64_t length, File& out) {
  IoResult result;
  auto position = static_cast<off_t>(offset);
  while (result.bytes < length) {
    // The kernel advances `position` but leaves the source's own file offset alone; the null
    // offset makes `out` write at, and advance, its own position. A short copy therefore resumes
    // where it stopped.
    const ssize_t n = ::copy_file_range(source.descriptor(), &position, out.descriptor(), nullptr,
                                        static_cast<std::size_t>(length - result.bytes), 0);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      result.osError = errno;
      break;
    }
    // Source exhausted: without this break the loop would never end.
    if (n == 0) {
      break;
    }
    result.bytes += static_cast<std::size_t>(n);
  }
  return result;
}

bool kernelCopyRefused(const IoResult& result) {
  const int e = result.osError;
  // Once bytes have moved, `out` has advanced, so copying again from the start would duplicate
  // them.
  return result.bytes == 0 && (e == EXDEV || e == ENOSYS || e == EOPNOTSUPP || e == EINVAL);
}

}  // namespace lundrove::engine
