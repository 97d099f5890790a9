// The files and folders of a read-only mount.
#include "system/mount_tree.h"

#include <algorithm>
#include <utility>

namespace lundrove::system {

// Index 0 is the root with the empty path. nodes_ and paths_ grow together from here, so one index
// fits both.
MountTree::MountTree() {
  MountNode root;
  root.folder = true;
  nodes_.push_back(std::move(root));
  paths_.emplace_back();
  byPath_.emplace("", 0);
}

std::string MountTree::pathOf(int parent, const std::string& name) const {
  const std::string& folder = paths_[static_cast<std::size_t>(parent)];
  // The root's path is empty, so its child "a" gets "a", not "/a"; "b" in that folder gets "a/b".
  return folder.empty() ? name : folder + "/" + name;
}

int MountTree::child(int parent, const std::string& name) const {
  const auto found = byPath_.find(pathOf(parent, name));
  return found == byPath_.end() ? -1 : found->second;
}

int MountTree::add(int parent, MountNode node) {
  const int index = static_cast<int>(nodes_.size());
  std::string path = pathOf(parent, node.name);
  // Emplace keeps an entry already there: a second node of the same path would be listed among the
  // children, but neither child nor find would return it.
  byPath_.emplace(path, index);
  paths_.push_back(std::move(path));
  nodes_.push_back(std::move(node));
  // The parent is indexed only now, since the push_back above may move every node and leave an
  // earlier reference dangling.
  nodes_[static_cast<std::size_t>(parent)].children.push_back(index);
  return index;
}

int MountTree::addFolder(int parent, const std::string& name) {
  MountNode node;
  node.name = name;
  node.folder = true;
  return add(parent, std::move(node));
}

int MountTree::addFile(int parent, const std::string& name, std::uint64_t offset,
                       std::uint64_t size) {
  MountNode node;
  node.name = name;
  node.offset = offset;
  node.size = size;
  return add(parent, std::move(node));
}

void MountTree::setFileBytes(int node, std::uint64_t offset, std::uint64_t size) {
  MountNode& file = nodes_[static_cast<std::size_t>(node)];
  file.offset = offset;
  file.size = size;
}

void MountTree::finish() {
  for (MountNode& n : nodes_) {
    // Only the index lists are reordered; the nodes stay in place, so the indexes in byPath_ and
    // those handed out remain valid.
    std::sort(n.children.begin(), n.children.end(), [this](int a, int b) {
      return nodes_[static_cast<std::size_t>(a)].name < nodes_[static_cast<std::size_t>(b)].name;
    });
  }
}

int MountTree::find(std::string_view path) const {
  // "/" becomes "", the root's key, and "/a/b" becomes "a/b". A slash at the end is kept, so "/a/"
  // does not find "a".
  while (path.starts_with('/')) {
    path.remove_prefix(1);
  }
  const auto found = byPath_.find(std::string(path));
  return found == byPath_.end() ? -1 : found->second;
}

}  // namespace lundrove::system
