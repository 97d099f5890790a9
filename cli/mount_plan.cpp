// Which file of a mounted archive each entry gives.
#include "cli/mount_plan.h"

#include <cstdint>
#include <optional>
#include <string>

#include "engine/output_names.h"
#include "engine/pak_format.h"

namespace lundrove::cli {
namespace {

// Whether every byte of the entry lies in the file.
bool isWhole(const engine::PakDirEntry& e, std::uint64_t fileSize) {
  if (e.filePos < 0 || e.fileLen < 0) {
    return false;
  }
  const auto end = static_cast<std::uint64_t>(e.filePos) + static_cast<std::uint64_t>(e.fileLen);
  return end <= fileSize;
}

// The folder the entry's file goes in, made as needed; nullopt when an
// earlier entry's file stands where one of its folders must be.
std::optional<int> folderFor(system::MountTree& tree, const std::vector<std::string>& folders) {
  int parent = 0;
  for (const std::string& folder : folders) {
    const int there = tree.child(parent, folder);
    if (there < 0) {
      parent = tree.addFolder(parent, folder);
    } else if (tree.node(there).folder) {
      parent = there;
    } else {
      return std::nullopt;
    }
  }
  return parent;
}

}  // namespace

MountPlan planMount(const engine::DirectoryListing& listing) {
  MountPlan plan;
  for (std::size_t i = 0; i < listing.records.size(); ++i) {
    const int row = static_cast<int>(i);
    const engine::PakDirEntry& e = listing.records[i];
    engine::OutputPath path;
    if (engine::outputPathOf(engine::entryName(e), engine::OutputNaming::kFoldersKept, path)) {
      plan.leftOut.push_back({row, LeftOutReason::kUnusableName});
      continue;
    }
    if (!isWhole(e, listing.fileSize)) {
      plan.leftOut.push_back({row, LeftOutReason::kDataOutside});
      continue;
    }
    const std::optional<int> parent = folderFor(plan.tree, path.folders);
    if (!parent) {
      plan.leftOut.push_back({row, LeftOutReason::kFileInTheWay});
      continue;
    }
    const auto offset = static_cast<std::uint64_t>(e.filePos);
    const auto size = static_cast<std::uint64_t>(e.fileLen);
    const int there = plan.tree.child(*parent, path.file);
    if (there < 0) {
      plan.tree.addFile(*parent, path.file, offset, size);
    } else if (plan.tree.node(there).folder) {
      plan.leftOut.push_back({row, LeftOutReason::kFolderInTheWay});
    } else {
      plan.tree.setFileBytes(there, offset, size);
    }
  }
  plan.tree.finish();
  return plan;
}

}  // namespace lundrove::cli
