// Windows has no copy between two open files inside the kernel: every copy
// goes through the caller's buffer.
#include <cerrno>

#include "engine/kernel_copy.h"

namespace lundrove::engine {

IoResult copyInKernel(const File&, std::uint64_t, std::uint64_t, File&) {
  return {0, EOPNOTSUPP};
}

bool kernelCopyRefused(const IoResult& result) {
  return result.bytes == 0 && result.osError == EOPNOTSUPP;
}

}  // namespace lundrove::engine
