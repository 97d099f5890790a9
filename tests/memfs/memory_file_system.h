#pragma once

// A file system held in memory, for tests: folders, files, symbolic links,
// files without a name, descriptors and locks, with the errno values Linux
// gives. The engine's file layer has a second implementation on it
// (memory_file_layer.cpp), so that the engine can run without touching a
// disk. It can refuse files without a name and links, as a FAT volume does.
// The engine's calls on it hold one lock (see memory_file_layer.cpp); the
// calls below are for tests, made while the engine does nothing.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lundrove::memfs {

struct Node {
  enum class Kind { kFile, kFolder, kLink };
  Kind kind = Kind::kFile;
  std::uint64_t inode = 0;
  std::uint32_t mode = 0644;
  std::vector<std::byte> bytes;                           // a file's data
  std::map<std::string, std::shared_ptr<Node>> children;  // a folder's names
  std::string target;                                     // where a link points
  std::weak_ptr<Node> parent;                             // the folder holding a folder
  std::uint64_t names = 0;                                // how many names a file has
  int lockedBy = -1;                                      // the descriptor holding its lock
};

// Everything one descriptor holds.
struct OpenNode {
  std::shared_ptr<Node> node;
  std::uint64_t position = 0;
  bool writable = false;
};

class MemoryFileSystem {
 public:
  // The one the engine's file layer works on.
  static MemoryFileSystem& instance();

  MemoryFileSystem();

  // An empty root folder; every descriptor closed; no refusals.
  void reset();

  // What the volume cannot do, as FAT through FUSE: files without a name
  // (EOPNOTSUPP), links (EPERM) and renames that refuse to replace (EINVAL).
  bool refuseUnnamed = false;
  bool refuseLinks = false;

  // --- Names ---

  // A path resolved up to its last part: the folder holding it, the last
  // part and what stands there (null when nothing does). `error` is the
  // errno of a failed walk. Links in the folders are followed; the last part
  // is followed when `followLast` is set.
  struct Lookup {
    std::shared_ptr<Node> folder;
    std::string name;
    std::shared_ptr<Node> node;
    int error = 0;
  };
  [[nodiscard]] Lookup lookup(const std::string& path, bool followLast) const;
  [[nodiscard]] Lookup lookupIn(const std::shared_ptr<Node>& folder, const std::string& name,
                                bool followLast) const;

  [[nodiscard]] std::shared_ptr<Node> newNode(Node::Kind kind);
  // Gives `node` the name `name` in `folder`.
  void addName(const std::shared_ptr<Node>& folder, const std::string& name,
               const std::shared_ptr<Node>& node);
  void removeName(const std::shared_ptr<Node>& folder, const std::string& name);

  // --- Descriptors ---

  [[nodiscard]] int open(std::shared_ptr<Node> node, bool writable);
  [[nodiscard]] OpenNode* descriptor(int fd);
  void close(int fd);

  // --- For tests: building and reading the tree directly ---

  [[nodiscard]] bool makeFolder(const std::string& path);
  [[nodiscard]] bool writeFile(const std::string& path, std::span<const std::byte> bytes);
  [[nodiscard]] bool makeLink(const std::string& path, const std::string& target);
  // The bytes of the regular file at `path`, links not followed.
  [[nodiscard]] std::optional<std::vector<std::byte>> readFile(const std::string& path) const;
  // Every name under `path`, recursively, links not followed, with its kind.
  struct Entry {
    std::string path;  // relative to the folder walked
    Node::Kind kind;
  };
  [[nodiscard]] std::vector<Entry> walk(const std::string& path) const;
  // Removes everything inside the folder at `path`.
  void emptyFolder(const std::string& path);

 private:
  std::shared_ptr<Node> root_;
  std::vector<std::optional<OpenNode>> descriptors_;
  std::uint64_t nextInode_ = 1;
};

}  // namespace lundrove::memfs
