#pragma once

#include <cstdint>

#include "engine/file.h"

namespace lundrove::engine {

// Copies up to `length` bytes of `source` from `offset` to the current
// position of `out` inside the kernel, the data never passing through this
// process; fewer only at the end of the source or on an error. EXDEV,
// ENOSYS, EOPNOTSUPP or EINVAL with no byte copied say that these files
// cannot be copied so; the caller then copies through a buffer.
[[nodiscard]] IoResult copyInKernel(const File& source, std::uint64_t offset, std::uint64_t length,
                                    File& out);

// True when copyInKernel failed only because the files do not allow it.
[[nodiscard]] bool kernelCopyRefused(const IoResult& result);

}  // namespace lundrove::engine
