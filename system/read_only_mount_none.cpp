// Builds without FUSE (Windows; Linux without libfuse3) mount nothing.
#include <cerrno>

#include "system/read_only_mount.h"

namespace lundrove::system {

bool readOnlyMountAvailable() {
  return false;
}

int serveReadOnlyMount(const MountTree&, const ReadOnlyMount&, std::string& error) {
  error = "mounting is not available on this system";
  return ENOSYS;
}

}  // namespace lundrove::system
