// The kernel copy on the memory file system: there is no kernel to copy in,
// so every copy is refused and the engine copies through its buffer.
#include <cerrno>

#include "engine/kernel_copy.h"

namespace lundrove::engine {

IoResult copyInKernel(const File&, std::uint64_t, std::uint64_t, File&) {
  return {0, EXDEV};
}

bool kernelCopyRefused(const IoResult& result) {
  const int e = result.osError;
  return result.bytes == 0 && (e == EXDEV || e == ENOSYS || e == EOPNOTSUPP || e == EINVAL);
}

}  // namespace lundrove::engine
