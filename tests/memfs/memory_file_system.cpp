// The file system held in memory.
#include "tests/memfs/memory_file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lundrove::memfs {
namespace {

// As many links as Linux follows in one path before it gives up.
constexpr int kMostLinks = 40;

// A power of two, and growTable() only doubles it: findSlot() and placeInTable() wrap a slot with
// `size - 1` as a mask, which works for no other size.
constexpr std::size_t kSmallestTable = 64;

// The folder and the name, eight bytes at a time.
std::uint64_t hashOf(const Node* folder, std::string_view name) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  std::uint64_t hash = (folder->id + 1) * kMultiplier ^ name.size();
  std::size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  std::uint64_t tail = 0;
  // The 0 to 7 bytes left over, padded with zeros: a name of 11 bytes gives one whole word and a
  // tail of 3.
  std::memcpy(&tail, name.data() + at, name.size() - at);
  hash = (hash ^ tail) * kMultiplier;
  // The table picks a slot from the low bits, so the high half is folded into them.
  return hash ^ (hash >> 32);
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
  clear();
  refuseUnnamed = false;
  refuseLinks = false;
}

void MemoryFileSystem::clear() {
  // A descriptor kept open over a clear would later close or use another
  // file's descriptor.
  if (descriptors_.size() != freeDescriptors_.size()) {
    // close() puts every descriptor it ends on the free list, so the two sizes are equal only when
    // nothing is open.
    std::fputs("memory file system: cleared while a file is open\n", stderr);
    std::abort();
  }
  // Only the slots written since the last clear are emptied, so the cost follows the names used
  // and not the size the table once grew to.
  for (const std::size_t slot : slotsUsed_) {
    table_[slot] = kEmptySlot;
  }
  slotsUsed_.clear();
  slotsTaken_ = 0;
  // The folders kept for lookup() point at nodes about to be handed out again; a new generation
  // keeps them from being used.
  ++generation_;
  entries_.clear();
  names_.clear();
  descriptors_.clear();
  freeDescriptors_.clear();
  // The pool is handed out from its start again, so the root made next gets id 0. Inode numbers go
  // on counting and do not repeat after a clear.
  nodesUsed_ = 0;
  root_ = newNode(Node::Kind::kFolder);
  faults = {};
  faultCalls_ = 0;
  faultsInjected_ = 0;
  keepDurability = false;
  cutAt = 0;
  allCalls_ = 0;
  cutTaken_ = false;
  namesAsSynced_.clear();
  namesAsDone_.clear();
}

// Copies the present state into the node's durable fields, which image() reads later. A null node
// is ignored.
void MemoryFileSystem::noteSynced(Node* node) {
  if (!keepDurability || node == nullptr) {
    return;
  }
  if (node->kind == Node::Kind::kFolder) {
    node->durableNames = namesNow(*node);
  } else {
    node->durableBytes = node->bytes;
  }
}

std::vector<std::pair<std::string, Node*>> MemoryFileSystem::namesNow(const Node& folder) const {
  std::vector<std::pair<std::string, Node*>> names;
  for (const std::uint32_t id : folder.children) {
    names.emplace_back(nameOf(entries_[id]), entries_[id].node);
  }
  return names;
}

// Goes through the pool and not the tree, so files without a name are included. Like any sync
// noted, it does nothing unless `keepDurability` is already set.
void MemoryFileSystem::markAllDurable() {
  for (std::size_t i = 0; i < nodesUsed_; ++i) {
    noteSynced(pool_[i].get());
  }
}

// Lists a folder before what it holds. `synced` chooses only which names are followed; the bytes
// are the last synced ones either way, so a file never synced appears empty.
void MemoryFileSystem::image(const Node* folder, const std::string& prefix, bool synced,
                             PowerCutImage& out) const {
  for (const auto& [name, node] : synced ? folder->durableNames : namesNow(*folder)) {
    const std::string path = prefix.empty() ? name : prefix + "/" + name;
    SurvivingNode surviving{node->kind, {}};
    if (node->kind == Node::Kind::kFile) {
      surviving.bytes = node->durableBytes;
    }
    out.emplace_back(path, std::move(surviving));
    if (node->kind == Node::Kind::kFolder) {
      image(node, path, synced, out);
    }
  }
}

void MemoryFileSystem::takeCut() {
  cutTaken_ = true;
  image(root_, "", true, namesAsSynced_);
  image(root_, "", false, namesAsDone_);
}

int MemoryFileSystem::injectedFault(FaultCall call) {
  // Counted before the fault plan is looked at, so calls of kinds the plan leaves out count too.
  // With `cutAt` 3, the images are taken inside the third call's question, before it gets its
  // answer.
  if (cutAt != 0 && ++allCalls_ == cutAt) {
    takeCut();
  }
  if (faults.failAt == 0 || (faults.kinds & (1u << static_cast<std::uint32_t>(call))) == 0) {
    return 0;
  }
  // Only the plan's kinds reach this count. With kWrite and kSync in `kinds` and `failAt` 3, the
  // calls write, open, sync, write count as 1, none, 2, 3, and the last one fails.
  ++faultCalls_;
  if (faultCalls_ == faults.failAt || (faults.sticky && faultCalls_ > faults.failAt)) {
    ++faultsInjected_;
    return faults.error;
  }
  return 0;
}

// Reached from checkThread() when the caller is not the owner. A default id means nobody has
// called yet, and the caller becomes the owner; clear() does not undo that.
void MemoryFileSystem::claimThread() {
  if (owner_ != std::thread::id{}) {
    std::fputs("memory file system: called from a second thread\n", stderr);
    std::abort();
  }
  owner_ = std::this_thread::get_id();
}

// Takes the next pool node, allocating only when all are in use. Every field must be set back
// here, since the node may carry data from before a clear(); emptying the vectors keeps their
// capacity. The pool holds pointers, so nodes stay where they are when it grows. The node has no
// name until addName().
Node* MemoryFileSystem::newNode(Node::Kind kind) {
  if (nodesUsed_ == pool_.size()) {
    pool_.push_back(std::make_unique<Node>());
  }
  Node& node = *pool_[nodesUsed_];
  node.id = static_cast<std::uint32_t>(nodesUsed_++);
  node.kind = kind;
  node.inode = nextInode_++;
  node.mode = kind == Node::Kind::kFolder ? 0755 : 0644;
  node.bytes.clear();
  node.children.clear();
  node.target.clear();
  node.parent = nullptr;
  node.names = 0;
  node.lockedBy = -1;
  node.durableBytes.clear();
  node.durableNames.clear();
  return &node;
}

// The view points into `names_`, so it must not be kept across an addName(), which may move those
// bytes.
std::string_view MemoryFileSystem::nameOf(const NameEntry& entry) const {
  return std::string_view(names_).substr(entry.nameAt, entry.nameLength);
}

std::size_t MemoryFileSystem::findSlot(const Node* folder, std::string_view name,
                                       std::uint64_t hash) const {
  if (table_.empty()) {
    // Equal to the size of an empty table, so it reads as "not found" like the result for a
    // missing name.
    return 0;
  }
  const std::size_t mask = table_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = table_[slot];
    if (held == kEmptySlot) {
      return table_.size();
    }
    if (held == kRemovedSlot) {
      // A name placed while this slot was taken may lie further on, so a removed slot must not end
      // the search.
      continue;
    }
    const NameEntry& entry = entries_[held - 1];
    // The hash is compared first, so the bytes are read only for a likely match. The folder is
    // part of the key because one table serves them all.
    if (entry.hash == hash && entry.folder == folder && entry.nameLength == name.size() &&
        std::memcmp(names_.data() + entry.nameAt, name.data(), name.size()) == 0) {
      return slot;
    }
  }
}

Node* MemoryFileSystem::child(const Node* folder, std::string_view name) const {
  const std::size_t slot = findSlot(folder, name, hashOf(folder, name));
  return slot < table_.size() ? entries_[table_[slot] - 1].node : nullptr;
}

// Expects that the name is not in the table and that growTable() has made room; otherwise there
// could be two slots for one name, or no free slot to stop at.
void MemoryFileSystem::placeInTable(std::uint32_t entry) {
  const std::size_t mask = table_.size() - 1;
  std::size_t slot = entries_[entry].hash & mask;
  while (table_[slot] != kEmptySlot && table_[slot] != kRemovedSlot) {
    slot = (slot + 1) & mask;
  }
  // A removed slot used again is already in `slotsUsed_` and already counted, so only an empty one
  // is added.
  if (table_[slot] == kEmptySlot) {
    slotsUsed_.push_back(slot);
    ++slotsTaken_;
  }
  table_[slot] = entry + 1;
}

// Room for one more name: at most half the slots taken, removed names
// counted, so that every probe ends soon on an empty slot.
void MemoryFileSystem::growTable() {
  // With 64 slots, 31 taken still leave room for one more (32 * 2 = 64), while 32 taken lead to a
  // rebuild.
  if ((slotsTaken_ + 1) * 2 <= table_.size()) {
    return;
  }
  std::size_t live = 0;
  for (const NameEntry& entry : entries_) {
    live += entry.node != nullptr ? 1 : 0;
  }
  std::size_t size = kSmallestTable;
  // Sized by living names only. With 32 of them, 4 * 33 = 132 gives 256 slots; with 10 living and
  // the rest removed, 44 fits in 64, and the rebuild merely sweeps out the removed slots.
  while (size < 4 * (live + 1)) {
    size *= 2;
  }
  table_.assign(std::max(size, table_.size()), kEmptySlot);
  slotsUsed_.clear();
  slotsTaken_ = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Entries of removed names stay in `entries_` with a null node. They are skipped and not
    // erased, because the folders' lists hold entries by index.
    if (entries_[i].node != nullptr) {
      placeInTable(static_cast<std::uint32_t>(i));
    }
  }
}

MemoryFileSystem::Lookup MemoryFileSystem::lookup(std::string_view path, bool followLast) {
  const std::size_t slash = path.rfind('/');
  // A path without a leading slash is walked from the root as well.
  if (slash == std::string_view::npos || !path.starts_with('/')) {
    return lookupIn(root_, path, followLast);
  }
  // Paths in a row mostly name things in one folder: its walk is kept until
  // a name is removed anywhere (an added name cannot change it).
  const std::string_view prefix = path.substr(0, slash);
  if (generation_ != prefixGeneration_ || prefix != prefix_) {
    if (!walkPlainPrefix(prefix)) {
      return lookupIn(root_, path, followLast);
    }
  }
  // A copy, because walkFrom() pushes and pops on `folders_` and would spoil the kept walk.
  folders_ = prefixFolders_;
  return walkFrom(PathParts(path.substr(slash + 1), false), followLast);
}

bool MemoryFileSystem::walkPlainPrefix(std::string_view prefix) {
  prefixFolders_.assign(1, root_);
  PathParts parts(prefix);
  // An empty prefix, as in "/name", is the root alone; without this test its one empty part would
  // be refused below.
  while (!parts.done() && !prefix.empty()) {
    const std::string_view part = parts.next();
    Node* found =
        part.empty() || part == "." || part == ".." ? nullptr : child(prefixFolders_.back(), part);
    if (found == nullptr || found->kind != Node::Kind::kFolder) {
      // `prefixFolders_` has been overwritten by now and no longer matches `prefix_`, so the kept
      // walk must not be used. lookup() then does the full walk, which handles links and dots and
      // finds the right errno.
      prefixGeneration_ = generation_ - 1;  // nothing kept
      return false;
    }
    prefixFolders_.push_back(found);
  }
  prefix_.assign(prefix);
  prefixGeneration_ = generation_;
  return true;
}

// `folder` matters only for a relative path; an absolute one starts at the root.
MemoryFileSystem::Lookup MemoryFileSystem::lookupIn(Node* folder, std::string_view path,
                                                    bool followLast) {
  folders_.clear();
  folders_.push_back(path.starts_with('/') ? root_ : folder);
  return walkFrom(PathParts(path), followLast);
}

MemoryFileSystem::Lookup MemoryFileSystem::walkFrom(PathParts rest, bool followLast) {
  // The folders walked (for ".."), and the paths still to walk: `rest` now,
  // and behind it what followed each link being walked.
  pending_.clear();
  int links = 0;
  while (!rest.done()) {
    const std::string_view part = rest.next();
    // Done before `last` is worked out, so that the end of a link's target is not taken for the
    // end of the path. For "l/x" with `l` pointing to "a/b", taking "b" brings "x" back as the
    // rest, and "b" is walked as a folder. A waiting path has at least one part left, so one step
    // back is enough.
    if (rest.done() && !pending_.empty()) {
      rest = pending_.back();
      pending_.pop_back();
    }
    const bool last = rest.done();
    Node* here = folders_.back();
    // Whatever was found is pushed below, files included, and is checked here when another part
    // follows: "file/x" and "file/" both give ENOTDIR.
    if (here->kind != Node::Kind::kFolder) {
      return failedLookup(ENOTDIR);
    }
    if (part.empty() || part == "." || part == "..") {
      if (part == ".." && folders_.size() > 1) {
        folders_.pop_back();
      } else if (part == "..") {
        // Above the folder the walk started in: its own folder, the root's
        // being the root.
        if (here->parent != nullptr) {
          folders_.back() = here->parent;
        }
      }
      if (last) {
        return {folders_.back(), ".", folders_.back(), 0};
      }
      continue;
    }
    Node* found = child(here, part);
    if (found != nullptr && found->kind == Node::Kind::kLink && (!last || followLast)) {
      // Counted over the whole walk, nested links included, so links that point at each other end
      // here on the 41st.
      if (++links > kMostLinks) {
        return failedLookup(ELOOP);
      }
      // A relative target goes on from the folder holding the link, which is still the last one in
      // `folders_`.
      if (found->target.starts_with('/')) {
        folders_.clear();
        folders_.push_back(root_);
      }
      if (!rest.done()) {
        pending_.push_back(rest);
      }
      rest = PathParts(found->target);
      continue;
    }
    if (last) {
      // A missing last part is not an error: `found` is null, and the folder and name tell a
      // caller where to make it.
      return {here, part, found, 0};
    }
    if (found == nullptr) {
      return failedLookup(ENOENT);
    }
    folders_.push_back(found);
  }
  return {folders_.back(), ".", folders_.back(), 0};
}

void MemoryFileSystem::addName(Node* folder, std::string_view name, Node* node) {
  // A name already there is dropped first, so the table never holds two entries for one folder and
  // name.
  removeName(folder, name);
  // Must come before the entry joins `entries_`: a rebuild places every living entry, and
  // placeInTable() below would then place this one a second time.
  growTable();
  NameEntry entry;
  entry.hash = hashOf(folder, name);
  entry.folder = folder;
  entry.node = node;
  entry.nameAt = static_cast<std::uint32_t>(names_.size());
  entry.nameLength = static_cast<std::uint32_t>(name.size());
  entry.placeInFolder = static_cast<std::uint32_t>(folder->children.size());
  names_.append(name);
  const auto id = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back(entry);
  folder->children.push_back(id);
  placeInTable(id);
  ++node->names;
  if (node->kind == Node::Kind::kFolder) {
    // Set on each naming, so ".." is right after a folder is given a name elsewhere.
    node->parent = folder;
  }
}

// Does nothing for a missing name. The node itself stays in the pool even with no names left, so
// descriptors open on it go on working.
void MemoryFileSystem::removeName(Node* folder, std::string_view name) {
  const std::size_t slot = findSlot(folder, name, hashOf(folder, name));
  if (slot >= table_.size()) {
    return;
  }
  const std::uint32_t id = table_[slot] - 1;
  table_[slot] = kRemovedSlot;
  ++generation_;
  NameEntry& entry = entries_[id];
  --entry.node->names;
  entry.node = nullptr;
  // The folder's last name takes the removed one's place in its list.
  const std::uint32_t moved = folder->children.back();
  // Removing 5 from {5, 7, 9} gives {9, 7}, and entry 9 now has place 0. When the removed name is
  // itself the last, it is written over itself and then popped.
  folder->children[entry.placeInFolder] = moved;
  entries_[moved].placeInFolder = entry.placeInFolder;
  folder->children.pop_back();
}

void MemoryFileSystem::namesIn(const Node& folder, std::vector<std::string>& out) const {
  out.clear();
  for (const std::uint32_t id : folder.children) {
    out.emplace_back(nameOf(entries_[id]));
  }
}

// The descriptor closed last is given out first; a new number is made only when none is free.
int MemoryFileSystem::open(Node* node, bool writable) {
  const OpenNode opened{node, 0, writable};
  if (!freeDescriptors_.empty()) {
    const int fd = freeDescriptors_.back();
    freeDescriptors_.pop_back();
    descriptors_[static_cast<std::size_t>(fd)] = opened;
    return fd;
  }
  descriptors_.push_back(opened);
  return static_cast<int>(descriptors_.size() - 1);
}

// Null for a number never given out or already closed. The pointer is good only until the next
// open(), which may move the descriptors.
OpenNode* MemoryFileSystem::descriptor(int fd) {
  if (fd < 0 || static_cast<std::size_t>(fd) >= descriptors_.size() ||
      descriptors_[static_cast<std::size_t>(fd)].node == nullptr) {
    return nullptr;
  }
  return &descriptors_[static_cast<std::size_t>(fd)];
}

void MemoryFileSystem::close(int fd) {
  // Closing twice is harmless: the emptied entry is no longer found, so the number cannot enter
  // the free list twice and upset the count clear() checks.
  if (OpenNode* open = descriptor(fd)) {
    // Only the descriptor that holds the lock gives it up; closing another one on the same node
    // leaves it held.
    if (open->node->lockedBy == fd) {
      open->node->lockedBy = -1;
    }
    *open = {};
    freeDescriptors_.push_back(fd);
  }
}

Node* MemoryFileSystem::placeNew(std::string_view path, Node::Kind kind) {
  // Not following the last part means that a link standing at `path`, even one pointing nowhere,
  // counts as a name taken.
  const Lookup at = lookup(path, false);
  if (at.error != 0 || at.node != nullptr) {
    return nullptr;
  }
  Node* node = newNode(kind);
  addName(at.folder, at.name, node);
  return node;
}

bool MemoryFileSystem::makeFolder(std::string_view path) {
  return placeNew(path, Node::Kind::kFolder) != nullptr;
}

// Makes new files only; an existing one is left unchanged and gives false.
bool MemoryFileSystem::writeFile(std::string_view path, std::span<const std::byte> bytes) {
  Node* file = placeNew(path, Node::Kind::kFile);
  if (file != nullptr) {
    file->bytes.assign(bytes.begin(), bytes.end());
  }
  return file != nullptr;
}

bool MemoryFileSystem::makeLink(std::string_view path, const std::string& target) {
  Node* link = placeNew(path, Node::Kind::kLink);
  if (link != nullptr) {
    // Kept as given and not checked: the target is first resolved when a lookup follows the link.
    link->target = target;
  }
  return link != nullptr;
}

bool MemoryFileSystem::makePipe(std::string_view path) {
  return placeNew(path, Node::Kind::kPipe) != nullptr;
}

// Points at the node's own data, so later changes to the file show through it.
const std::vector<std::byte>* MemoryFileSystem::fileBytes(std::string_view path) {
  const Lookup at = lookup(path, false);
  if (at.error != 0 || at.node == nullptr || at.node->kind != Node::Kind::kFile) {
    return nullptr;
  }
  return &at.node->bytes;
}

void MemoryFileSystem::walk(std::string_view path,
                            const std::function<void(std::string_view, Node::Kind)>& visit) {
  const Lookup at = lookup(path, true);
  if (at.error != 0 || at.node == nullptr || at.node->kind != Node::Kind::kFolder) {
    return;
  }
  std::string relative;
  // Depth first: the folders still to list, each with its own path.
  std::vector<std::pair<std::string, const Node*>> pending = {{"", at.node}};
  while (!pending.empty()) {
    // Moved out before the pop destroys it; the loop below adds to `pending`.
    auto [prefix, folder] = std::move(pending.back());
    pending.pop_back();
    for (const std::uint32_t id : folder->children) {
      const NameEntry& entry = entries_[id];
      relative = prefix;
      if (!relative.empty()) {
        relative += '/';
      }
      relative += nameOf(entry);
      // The folder's list and `entries_` are being read here, so `visit` must not add or remove
      // names. The path it gets is overwritten for the next name and must be copied to be kept.
      visit(relative, entry.node->kind);
      if (entry.node->kind == Node::Kind::kFolder) {
        pending.emplace_back(relative, entry.node);
      }
    }
  }
}

}  // namespace lundrove::memfs
