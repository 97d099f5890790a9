#pragma once

#include <vector>

#include "engine/directory_listing.h"
#include "system/mount_tree.h"

namespace lundrove::cli {

// Why an entry has no file in a mounted archive.
enum class LeftOutReason {
  kUnusableName,    // its name gives no path below the mount point
  kDataOutside,     // its bytes are not all in the file
  kFolderInTheWay,  // a folder of other entries stands at its path
  kFileInTheWay,    // an earlier entry's file stands where it needs a folder
};

struct LeftOut {
  int row = -1;
  LeftOutReason reason = LeftOutReason::kUnusableName;
};

// The tree a mounted archive shows, and the entries that are not in it.
struct MountPlan {
  system::MountTree tree;
  std::vector<LeftOut> leftOut;  // in record order
};

// The files and folders the entries give, as the extraction with folders
// writes them: names split at "/" and "\", an entry of the same path as an
// earlier one takes its place (the later one stays), and an entry whose name
// or bytes cannot give a file is left out.
[[nodiscard]] MountPlan planMount(const engine::DirectoryListing& listing);

}  // namespace lundrove::cli
