// The file system held in memory.
#include "tests/memfs/memory_file_system.h"

#include <cerrno>
#include <deque>

namespace lundrove::memfs {
namespace {

// As many links as Linux follows in one path before it gives up.
constexpr int kMostLinks = 40;

std::deque<std::string> partsOf(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    parts.emplace_back(path.substr(start, end - start));
    if (slash == std::string::npos) {
      break;
    }
    start = slash + 1;
  }
  // "/a/b" gives "", "a", "b": the leading empty part stands for the root.
  if (!parts.empty() && parts.front().empty() && parts.size() > 1) {
    parts.pop_front();
  }
  return parts;
}

MemoryFileSystem::Lookup failedLookup(int error) {
  MemoryFileSystem::Lookup lookup;
  lookup.error = error;
  return lookup;
}

}  // namespace

MemoryFileSystem& MemoryFileSystem::instance() {
  static MemoryFileSystem fileSystem;
  return fileSystem;
}

MemoryFileSystem::MemoryFileSystem() {
  reset();
}

void MemoryFileSystem::reset() {
  descriptors_.clear();
  root_ = newNode(Node::Kind::kFolder);
  refuseUnnamed = false;
  refuseLinks = false;
}

std::shared_ptr<Node> MemoryFileSystem::newNode(Node::Kind kind) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->inode = nextInode_++;
  node->mode = kind == Node::Kind::kFolder ? 0755 : 0644;
  return node;
}

MemoryFileSystem::Lookup MemoryFileSystem::lookup(const std::string& path, bool followLast) const {
  return lookupIn(root_, path, followLast);
}

MemoryFileSystem::Lookup MemoryFileSystem::lookupIn(const std::shared_ptr<Node>& folder,
                                                    const std::string& name,
                                                    bool followLast) const {
  std::vector<std::shared_ptr<Node>> stack;  // the folders walked, for ".."
  if (name.starts_with('/')) {
    stack.push_back(root_);
  } else {
    stack.push_back(folder);
  }
  std::deque<std::string> parts = partsOf(name);
  int links = 0;
  while (!parts.empty()) {
    const std::string part = parts.front();
    parts.pop_front();
    const bool last = parts.empty();
    const std::shared_ptr<Node> here = stack.back();
    if (here->kind != Node::Kind::kFolder) {
      return failedLookup(ENOTDIR);
    }
    if (part.empty() || part == "." || part == "..") {
      if (part == ".." && stack.size() > 1) {
        stack.pop_back();
      } else if (part == "..") {
        // Above the folder the walk started in: its own folder, the root's
        // being the root.
        if (const std::shared_ptr<Node> up = here->parent.lock()) {
          stack.back() = up;
        }
      }
      if (last) {
        return {stack.back(), ".", stack.back(), 0};
      }
      continue;
    }
    const auto found = here->children.find(part);
    const std::shared_ptr<Node> child = found == here->children.end() ? nullptr : found->second;
    if (child && child->kind == Node::Kind::kLink && (!last || followLast)) {
      if (++links > kMostLinks) {
        return failedLookup(ELOOP);
      }
      std::deque<std::string> target = partsOf(child->target);
      if (child->target.starts_with('/')) {
        stack.assign(1, root_);
      }
      parts.insert(parts.begin(), target.begin(), target.end());
      continue;
    }
    if (last) {
      return {here, part, child, 0};
    }
    if (!child) {
      return failedLookup(ENOENT);
    }
    stack.push_back(child);
  }
  return {stack.back(), ".", stack.back(), 0};
}

void MemoryFileSystem::addName(const std::shared_ptr<Node>& folder, const std::string& name,
                               const std::shared_ptr<Node>& node) {
  folder->children[name] = node;
  ++node->names;
  if (node->kind == Node::Kind::kFolder) {
    node->parent = folder;
  }
}

void MemoryFileSystem::removeName(const std::shared_ptr<Node>& folder, const std::string& name) {
  const auto found = folder->children.find(name);
  if (found != folder->children.end()) {
    --found->second->names;
    folder->children.erase(found);
  }
}

int MemoryFileSystem::open(std::shared_ptr<Node> node, bool writable) {
  for (std::size_t fd = 0; fd < descriptors_.size(); ++fd) {
    if (!descriptors_[fd]) {
      descriptors_[fd] = OpenNode{std::move(node), 0, writable};
      return static_cast<int>(fd);
    }
  }
  descriptors_.push_back(OpenNode{std::move(node), 0, writable});
  return static_cast<int>(descriptors_.size() - 1);
}

OpenNode* MemoryFileSystem::descriptor(int fd) {
  if (fd < 0 || static_cast<std::size_t>(fd) >= descriptors_.size() ||
      !descriptors_[static_cast<std::size_t>(fd)]) {
    return nullptr;
  }
  return &*descriptors_[static_cast<std::size_t>(fd)];
}

void MemoryFileSystem::close(int fd) {
  if (OpenNode* open = descriptor(fd)) {
    if (open->node->lockedBy == fd) {
      open->node->lockedBy = -1;
    }
    descriptors_[static_cast<std::size_t>(fd)].reset();
  }
}

bool MemoryFileSystem::makeFolder(const std::string& path) {
  const Lookup at = lookup(path, false);
  if (at.error != 0 || at.node) {
    return false;
  }
  addName(at.folder, at.name, newNode(Node::Kind::kFolder));
  return true;
}

bool MemoryFileSystem::writeFile(const std::string& path, std::span<const std::byte> bytes) {
  const Lookup at = lookup(path, false);
  if (at.error != 0 || at.node) {
    return false;
  }
  const std::shared_ptr<Node> file = newNode(Node::Kind::kFile);
  file->bytes.assign(bytes.begin(), bytes.end());
  addName(at.folder, at.name, file);
  return true;
}

bool MemoryFileSystem::makeLink(const std::string& path, const std::string& target) {
  const Lookup at = lookup(path, false);
  if (at.error != 0 || at.node) {
    return false;
  }
  const std::shared_ptr<Node> link = newNode(Node::Kind::kLink);
  link->target = target;
  addName(at.folder, at.name, link);
  return true;
}

std::optional<std::vector<std::byte>> MemoryFileSystem::readFile(const std::string& path) const {
  const Lookup at = lookup(path, false);
  if (at.error != 0 || !at.node || at.node->kind != Node::Kind::kFile) {
    return std::nullopt;
  }
  return at.node->bytes;
}

std::vector<MemoryFileSystem::Entry> MemoryFileSystem::walk(const std::string& path) const {
  std::vector<Entry> entries;
  const Lookup at = lookup(path, true);
  if (at.error != 0 || !at.node || at.node->kind != Node::Kind::kFolder) {
    return entries;
  }
  // Depth first, names in order, as "part/part".
  std::vector<std::pair<std::string, const Node*>> pending = {{"", at.node.get()}};
  while (!pending.empty()) {
    const auto [prefix, folder] = pending.back();
    pending.pop_back();
    for (const auto& [name, child] : folder->children) {
      const std::string relative = prefix.empty() ? name : prefix + "/" + name;
      entries.push_back({relative, child->kind});
      if (child->kind == Node::Kind::kFolder) {
        pending.emplace_back(relative, child.get());
      }
    }
  }
  return entries;
}

void MemoryFileSystem::emptyFolder(const std::string& path) {
  const Lookup at = lookup(path, true);
  if (at.error == 0 && at.node && at.node->kind == Node::Kind::kFolder) {
    for (auto& [name, child] : at.node->children) {
      --child->names;
    }
    at.node->children.clear();
  }
}

}  // namespace lundrove::memfs
