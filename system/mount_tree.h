#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lundrove::system {

// One file or folder of a read-only mount. A file is a run of bytes of one
// backing file; a folder lists its children, sorted by name once the tree is
// finished.
struct MountNode {
  std::string name;  // the last part of its path; "" for the root
  bool folder = false;
  std::uint64_t offset = 0;  // where a file's bytes start in the backing file
  std::uint64_t size = 0;
  std::vector<int> children;
};

// The files and folders a read-only mount shows. Node 0 is the root.
class MountTree {
 public:
  MountTree();

  // The child `name` of folder `parent`, -1 when it has none.
  [[nodiscard]] int child(int parent, const std::string& name) const;
  // Makes the folder `name` in `parent`; nothing must stand there yet.
  int addFolder(int parent, const std::string& name);
  // Makes the file `name` in `parent`; nothing must stand there yet.
  int addFile(int parent, const std::string& name, std::uint64_t offset, std::uint64_t size);
  // Gives the file `node` other bytes.
  void setFileBytes(int node, std::uint64_t offset, std::uint64_t size);
  // Sorts every folder's children by name: done once, after the last add.
  void finish();

  // The node at `path` ("/" or "/a/b"), -1 when there is none.
  [[nodiscard]] int find(std::string_view path) const;
  [[nodiscard]] const MountNode& node(int index) const {
    return nodes_[static_cast<std::size_t>(index)];
  }
  [[nodiscard]] std::size_t nodeCount() const { return nodes_.size(); }

 private:
  int add(int parent, MountNode node);
  [[nodiscard]] std::string pathOf(int parent, const std::string& name) const;

  std::vector<MountNode> nodes_;
  std::vector<std::string> paths_;               // each node's path, "a/b"
  std::unordered_map<std::string, int> byPath_;  // "a/b" -> node
};

}  // namespace lundrove::system
