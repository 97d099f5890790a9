#pragma once

// A file system held in memory, for tests: folders, files, symbolic links,
// files without a name, descriptors and locks, with the errno values Linux
// gives. The engine's file layer has a second implementation on it
// (memory_file_layer.cpp), so that the engine can run without touching a
// disk. It can refuse files without a name and links, as a FAT volume does.
//
// Made for a fuzzer that runs it tens of thousands of times a second:
// nodes live in a pool and are only given back all at once by clear(), which
// keeps their memory for the next run; names are found through one hash
// table over every folder, without allocating; no call takes a lock. It is
// for one thread (the engine copies on one here, see usableProcessorCount),
// and stops the process when a second thread calls it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lundrove::memfs {

struct Node {
  enum class Kind { kFile, kFolder, kLink, kPipe };
  Kind kind = Kind::kFile;
  std::uint32_t id = 0;  // its place in the pool
  std::uint64_t inode = 0;
  std::uint32_t mode = 0644;
  std::vector<std::byte> bytes;         // a file's data
  std::vector<std::uint32_t> children;  // a folder's names, as name entries
  std::string target;                   // where a link points
  Node* parent = nullptr;               // the folder holding a folder
  std::uint64_t names = 0;              // how many names a file has
  int lockedBy = -1;                    // the descriptor holding its lock
  // What a power cut leaves, when the file system keeps track of it: a
  // file's bytes as last synced, a folder's names as last synced.
  std::vector<std::byte> durableBytes;
  std::vector<std::pair<std::string, Node*>> durableNames;
};

// Everything one descriptor holds.
struct OpenNode {
  Node* node = nullptr;
  std::uint64_t position = 0;
  bool writable = false;
};

// The calls of the file layer a fault plan can make fail.
enum class FaultCall : std::uint32_t {
  kOpen,         // a file opened for reading
  kRead,         // a read
  kCreate,       // a file made, named or not
  kMakeFolder,   // a folder made
  kWrite,        // a write
  kRename,       // a rename
  kLink,         // a second name given
  kRemove,       // a name removed
  kSync,         // a file or folder synced
  kPermissions,  // a mode set
};

// What a power cut would leave of the tree: every path below the root (as
// walk() gives them) with its kind and, for a file, its bytes.
struct SurvivingNode {
  Node::Kind kind = Node::Kind::kFile;
  std::vector<std::byte> bytes;
};
using PowerCutImage = std::vector<std::pair<std::string, SurvivingNode>>;

// Which call fails, with what. Calls are counted from 1 among the kinds in
// `kinds` (bits of 1 << FaultCall); the one numbered `failAt` returns
// `error`, and with `sticky` every later one of those kinds too, as a full
// disk stays full. A write that fails with `shortWrite` writes the first
// half of its bytes before it fails.
struct FaultPlan {
  std::uint64_t failAt = 0;  // 0: nothing fails
  int error = 0;
  std::uint32_t kinds = 0;
  bool sticky = false;
  bool shortWrite = false;
};

class MemoryFileSystem {
 public:
  // The one the engine's file layer works on.
  static MemoryFileSystem& instance();

  MemoryFileSystem();

  // clear(), and no refusals.
  void reset();
  // An empty root folder; every node made so far is given back, its memory
  // kept for the nodes made next. The refusals stay as they are. Stops the
  // process when a descriptor is still open.
  void clear();

  // What the volume cannot do, as FAT through FUSE: files without a name
  // (EOPNOTSUPP), links (EPERM) and renames that refuse to replace (EINVAL).
  bool refuseUnnamed = false;
  bool refuseLinks = false;

  // The faults to inject; clear() puts an empty plan back.
  FaultPlan faults;
  // The errno value the plan gives this call (0: it goes ahead), counted.
  [[nodiscard]] int injectedFault(FaultCall call);
  // Calls that failed by the plan since clear().
  [[nodiscard]] std::uint64_t faultsInjected() const { return faultsInjected_; }

  // --- A power cut, for a fuzzer ---
  // While `keepDurability` is set, syncs record what they make durable:
  // a file's bytes, a folder's names. markAllDurable() takes the tree as it
  // stands as durable. With `cutAt`, the state a power cut would leave just
  // before the call numbered so (counted over every kind of FaultCall) is
  // kept, in two forms the kernel allows: `namesAsSynced`, every folder's
  // names as last synced; `namesAsDone`, every name change made, with the
  // files' bytes as last synced (data written after a name). clear() ends it.
  bool keepDurability = false;
  std::uint64_t cutAt = 0;
  void markAllDurable();
  void noteSynced(Node* node);
  [[nodiscard]] bool cutTaken() const { return cutTaken_; }
  [[nodiscard]] const PowerCutImage& namesAsSynced() const { return namesAsSynced_; }
  [[nodiscard]] const PowerCutImage& namesAsDone() const { return namesAsDone_; }

  // --- Names ---

  // A path resolved up to its last part: the folder holding it, the last
  // part and what stands there (null when nothing does). `error` is the
  // errno of a failed walk. Links in the folders are followed; the last part
  // is followed when `followLast` is set. `name` points into the path given
  // or into a link's target, and lives as long as they do.
  struct Lookup {
    Node* folder = nullptr;
    std::string_view name;
    Node* node = nullptr;
    int error = 0;
  };
  [[nodiscard]] Lookup lookup(std::string_view path, bool followLast);
  [[nodiscard]] Lookup lookupIn(Node* folder, std::string_view path, bool followLast);

  [[nodiscard]] Node* newNode(Node::Kind kind);
  // Gives `node` the name `name` in `folder`, where nothing stands yet.
  void addName(Node* folder, std::string_view name, Node* node);
  void removeName(Node* folder, std::string_view name);
  // The names in `folder`, in no particular order.
  void namesIn(const Node& folder, std::vector<std::string>& out) const;

  // --- Descriptors ---

  [[nodiscard]] int open(Node* node, bool writable);
  [[nodiscard]] OpenNode* descriptor(int fd);
  void close(int fd);

  // Stops the process when called from another thread than the first caller.
  void checkThread() {
    if (owner_ != std::this_thread::get_id()) [[unlikely]] {
      claimThread();
    }
  }

  // --- For tests: building and reading the tree directly ---

  [[nodiscard]] bool makeFolder(std::string_view path);
  [[nodiscard]] bool writeFile(std::string_view path, std::span<const std::byte> bytes);
  [[nodiscard]] bool makeLink(std::string_view path, const std::string& target);
  // A named pipe, which no call here opens as a file.
  [[nodiscard]] bool makePipe(std::string_view path);
  // The bytes of the regular file at `path`, links not followed; null for
  // anything else. They stay valid until clear().
  [[nodiscard]] const std::vector<std::byte>* fileBytes(std::string_view path);
  // Calls `visit` with every name under the folder at `path`, recursively,
  // links not followed, as a path relative to that folder ("part/part") and
  // its kind; in no particular order.
  void walk(std::string_view path, const std::function<void(std::string_view, Node::Kind)>& visit);

 private:
  // One name in one folder.
  struct NameEntry {
    std::uint64_t hash = 0;
    Node* folder = nullptr;
    Node* node = nullptr;
    std::uint32_t nameAt = 0;  // in names_
    std::uint32_t nameLength = 0;
    std::uint32_t placeInFolder = 0;  // in the folder's children
  };
  static constexpr std::uint32_t kEmptySlot = 0;
  static constexpr std::uint32_t kRemovedSlot = 0xFFFFFFFFu;

  [[nodiscard]] std::string_view nameOf(const NameEntry& entry) const;
  // The slot of the table holding the name, or the table's size.
  [[nodiscard]] std::size_t findSlot(const Node* folder, std::string_view name,
                                     std::uint64_t hash) const;
  [[nodiscard]] Node* child(const Node* folder, std::string_view name) const;
  // A new node of `kind` named `path`, links not followed; null where the
  // name is taken or its folder cannot be reached.
  [[nodiscard]] Node* placeNew(std::string_view path, Node::Kind kind);
  void claimThread();
  void growTable();
  void placeInTable(std::uint32_t entry);

  std::uint64_t faultCalls_ = 0;
  std::uint64_t faultsInjected_ = 0;
  std::uint64_t allCalls_ = 0;
  bool cutTaken_ = false;
  PowerCutImage namesAsSynced_;
  PowerCutImage namesAsDone_;
  void takeCut();
  // The names `folder` holds now, with the node of each.
  [[nodiscard]] std::vector<std::pair<std::string, Node*>> namesNow(const Node& folder) const;
  void image(const Node* folder, const std::string& prefix, bool synced, PowerCutImage& out) const;
  std::vector<std::unique_ptr<Node>> pool_;
  std::size_t nodesUsed_ = 0;
  Node* root_ = nullptr;
  std::vector<NameEntry> entries_;
  std::string names_;                   // the bytes of every name, one after another
  std::vector<std::uint32_t> table_;    // entry + 1, kEmptySlot or kRemovedSlot
  std::vector<std::size_t> slotsUsed_;  // slots that are not empty, to clear them
  std::size_t slotsTaken_ = 0;          // names and removed names in the table
  std::vector<OpenNode> descriptors_;
  std::vector<int> freeDescriptors_;
  std::uint64_t nextInode_ = 1;
  std::thread::id owner_;
  // The parts of a path, one at a time: "a/b" gives "a", "b"; "/a/b" the
  // same (the walk starts at the root); "a/" gives "a", "" (an empty last
  // part stands for the folder itself); "" gives "".
  class PathParts {
   public:
    PathParts() = default;
    // `fromRoot`: a leading "/" is the root, not an empty first part.
    explicit PathParts(std::string_view path, bool fromRoot = true)
        : rest_(fromRoot && path.starts_with('/') ? path.substr(1) : path), done_(false) {}
    [[nodiscard]] bool done() const { return done_; }
    std::string_view next() {
      const std::size_t slash = rest_.find('/');
      if (slash == std::string_view::npos) {
        done_ = true;
        return rest_;
      }
      const std::string_view part = rest_.substr(0, slash);
      rest_.remove_prefix(slash + 1);
      return part;
    }

   private:
    std::string_view rest_;
    bool done_ = true;
  };
  // The rest of a walk, `folders_` holding the folders walked so far.
  [[nodiscard]] Lookup walkFrom(PathParts rest, bool followLast);
  // Walks an absolute folder path made only of folders' names (no link, no
  // "." or ".."), kept in prefix_ and prefixFolders_; false for another.
  bool walkPlainPrefix(std::string_view prefix);

  // The walk's own memory, kept between calls.
  std::vector<Node*> folders_;
  std::vector<PathParts> pending_;
  // The last plain folder path walked, the folders on it from the root, and
  // the generation of the tree it was walked in (one more on every removed
  // name).
  std::string prefix_;
  std::vector<Node*> prefixFolders_;
  std::uint64_t prefixGeneration_ = 0;
  std::uint64_t generation_ = 1;
};

}  // namespace lundrove::memfs
