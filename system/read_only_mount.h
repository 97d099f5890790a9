#pragma once

#include <string>

#include "system/mount_tree.h"

namespace lundrove::system {

struct ReadOnlyMount {
  std::string backingFile;  // the file whose bytes the tree's files are
  std::string mountPoint;   // an empty folder
  std::string sourceName;   // what the system's mount table calls it
  bool foreground = false;  // serve on the calling process, not a daemon
};

// Whether this build can mount a tree at all.
[[nodiscard]] bool readOnlyMountAvailable();

// Shows `tree` at the mount point, read-only, each file read straight from
// the backing file, until the mount is undone (fusermount3 -u, umount). When
// the backing file changes size or time, or another file takes its name,
// every later read fails with EIO rather than give bytes the tree no longer
// describes. Returns 0 once unmounted, else an errno value; `error` then
// says what failed.
[[nodiscard]] int serveReadOnlyMount(const MountTree& tree, const ReadOnlyMount& mount,
                                     std::string& error);

}  // namespace lundrove::system
