// The engine's file layer on the memory file system: the same calls, the
// same errno values, no disk. Linked into test builds of the engine only.
#include <cerrno>
#include <cstring>
#include <utility>

#include "system/file.h"
#include "tests/memfs/memory_file_system.h"

namespace lundrove::system {
namespace {

using memfs::MemoryFileSystem;
using memfs::Node;

// The device number every memory file has.
constexpr std::uint64_t kDevice = 0x6D656D;

// The engine calls it on one thread only (usableProcessorCount below), so
// no call takes a lock; a call from a second one stops the process.
MemoryFileSystem& fileSystem() {
  // The thread check sits here because the layer's calls come through this function; code that
  // takes the instance directly goes without it.
  MemoryFileSystem& fs = MemoryFileSystem::instance();
  fs.checkThread();
  return fs;
}

// A function's own static is made at first use, so the hook can be set or asked during static
// initialization too. It is empty until setFileCallHook() stores one.
FileCallHook& callHook() {
  static FileCallHook hook;
  return hook;
}

// The errno value the test's hook gives this call, 0 when no hook is set. It is separate from
// injected(), whose faults come from the memory file system's own plan; a call that asks both asks
// the hook first.
int refusal(FileCall call) {
  const FileCallHook& hook = callHook();
  return hook ? hook(call) : 0;
}

// The fault the memory file system's plan gives this call, if any.
int injected(memfs::FaultCall call) {
  return MemoryFileSystem::instance().injectedFault(call);
}

// The folder an open Folder's descriptor holds.
Node* folderNode(int descriptor) {
  memfs::OpenNode* open = fileSystem().descriptor(descriptor);
  return open != nullptr ? open->node : nullptr;
}

// Gives the errno value for a node that cannot be read as a file: EISDIR for a folder, EINVAL for
// the other kinds. openFound() sorts out links before it asks.
int regularCheck(const Node& node) {
  if (node.kind == Node::Kind::kFile) {
    return 0;
  }
  return node.kind == Node::Kind::kFolder ? EISDIR : EINVAL;
}

// Opens what a lookup found for reading: a regular file only.
int openFound(const MemoryFileSystem::Lookup& at, int& fd) {
  // A lookup ends in one of three ways: an error when the path could not be walked, a node, or
  // neither when only the last name is missing. The error has to be tested first, because a null
  // node alone does not tell the first case from the last.
  if (at.error != 0) {
    return at.error;
  }
  if (!at.node) {
    return ENOENT;
  }
  if (at.node->kind == Node::Kind::kLink) {
    return ELOOP;  // a link where no link may be followed
  }
  if (const int rc = regularCheck(*at.node); rc != 0) {
    return rc;
  }
  // Asked after the checks, so a missing file still answers ENOENT while an open fault is planned.
  if (const int rc = injected(memfs::FaultCall::kOpen); rc != 0) {
    return rc;
  }
  fd = fileSystem().open(at.node, false);
  return 0;
}

// Creates a file at what a lookup found, when nothing stands there.
int createFound(const MemoryFileSystem::Lookup& at, int& fd) {
  if (at.error != 0) {
    return at.error;
  }
  if (at.node) {
    return EEXIST;
  }
  // The fault comes before the node is made, so a failed create leaves no file and no name behind.
  if (const int rc = injected(memfs::FaultCall::kCreate); rc != 0) {
    return rc;
  }
  Node* file = fileSystem().newNode(Node::Kind::kFile);
  fileSystem().addName(at.folder, at.name, file);
  fd = fileSystem().open(file, true);
  return 0;
}

// Removes the name a lookup found, when it is no folder's.
int removeFound(const MemoryFileSystem::Lookup& at) {
  if (at.error != 0) {
    return at.error;
  }
  if (!at.node) {
    return ENOENT;
  }
  if (at.node->kind == Node::Kind::kFolder) {
    return EISDIR;
  }
  if (const int rc = injected(memfs::FaultCall::kRemove); rc != 0) {
    return rc;
  }
  fileSystem().removeName(at.folder, at.name);
  return 0;
}

// Both lookups leave links unfollowed, so renaming a link moves the link itself and a link at the
// target is replaced, not the file it leads to.
int renameIn(Node* folder, const std::string& from, const std::string& to, bool replace) {
  MemoryFileSystem& fs = fileSystem();
  const MemoryFileSystem::Lookup source = fs.lookupIn(folder, from, false);
  const MemoryFileSystem::Lookup target = fs.lookupIn(folder, to, false);
  if (source.error != 0 || target.error != 0) {
    return source.error != 0 ? source.error : target.error;
  }
  if (!source.node) {
    return ENOENT;
  }
  if (const int rc = injected(memfs::FaultCall::kRename); rc != 0) {
    return rc;
  }
  // As POSIX has it, a rename between two names of one file does nothing and keeps both. The test
  // must come before the removal below, which would otherwise take away the name that is to be
  // moved.
  if (target.node == source.node) {
    return 0;
  }
  if (target.node) {
    if (!replace) {
      return EEXIST;
    }
    // A folder at the target is refused whatever the source is, even when the folder is empty.
    if (target.node->kind == Node::Kind::kFolder) {
      return EISDIR;
    }
    // The old name goes first, so that the folder does not hold two entries of the same name.
    fs.removeName(target.folder, target.name);
  }
  Node* moved = source.node;
  // Between these two calls a file with a single name has none, so removeName() must leave the
  // node itself alive.
  fs.removeName(source.folder, source.name);
  fs.addName(target.folder, target.name, moved);
  return 0;
}

int linkIn(Node* fromFolder, const std::string& from, Node* toFolder, const std::string& to) {
  MemoryFileSystem& fs = fileSystem();
  if (fs.refuseLinks) {
    return EPERM;
  }
  const MemoryFileSystem::Lookup source = fs.lookupIn(fromFolder, from, false);
  const MemoryFileSystem::Lookup target = fs.lookupIn(toFolder, to, false);
  if (source.error != 0 || target.error != 0) {
    return source.error != 0 ? source.error : target.error;
  }
  if (!source.node) {
    return ENOENT;
  }
  // Hard links to folders are refused with EPERM, as link() does on Linux.
  if (source.node->kind == Node::Kind::kFolder) {
    return EPERM;
  }
  if (target.node) {
    return EEXIST;
  }
  if (const int rc = injected(memfs::FaultCall::kLink); rc != 0) {
    return rc;
  }
  // Both names now lead to one node, so they share bytes, permissions and inode.
  fs.addName(target.folder, target.name, source.node);
  return 0;
}

}  // namespace

// Passing an empty hook turns the refusals off again.
void setFileCallHook(FileCallHook hook) {
  callHook() = std::move(hook);
}

// --- Folder ---

Folder::~Folder() {
  close();
}

// The moved-from folder is left at -1, so its destructor closes nothing and the descriptor has one
// owner. File moves the same way.
Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  // Without this test, assigning a folder to itself would close its descriptor and leave it at -1.
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int Folder::open(const std::string& path) {
  // Closing first means that a failed open leaves the object closed, not still holding the folder
  // it had before. The other open and create methods here do the same.
  close();
  const MemoryFileSystem::Lookup at = fileSystem().lookup(path.empty() ? "." : path, true);
  if (at.error != 0) {
    return at.error;
  }
  if (!at.node) {
    return ENOENT;
  }
  if (at.node->kind != Node::Kind::kFolder) {
    return ENOTDIR;
  }
  fd_ = fileSystem().open(at.node, false);
  return 0;
}

namespace {

// Opens the folder `name` inside `within` into `fd`, links not followed;
// with `make`, a missing one is made first.
int openFolderIn(Node* within, const std::string& name, bool make, int& fd) {
  if (!within) {
    return EBADF;
  }
  const MemoryFileSystem::Lookup at = fileSystem().lookupIn(within, name, false);
  if (at.error != 0) {
    return at.error;
  }
  Node* folder = at.node;
  if (!folder) {
    if (!make) {
      return ENOENT;
    }
    // The fault is asked only when a folder has to be made; opening one that exists does not touch
    // the plan.
    if (const int rc = injected(memfs::FaultCall::kMakeFolder); rc != 0) {
      return rc;
    }
    folder = fileSystem().newNode(Node::Kind::kFolder);
    fileSystem().addName(at.folder, at.name, folder);
  }
  if (folder->kind == Node::Kind::kLink) {
    return ELOOP;
  }
  if (folder->kind != Node::Kind::kFolder) {
    return ENOTDIR;
  }
  fd = fileSystem().open(folder, false);
  return 0;
}

}  // namespace

int Folder::openInside(const Folder& parent, const std::string& name) {
  // This object is closed before the parent's descriptor is read, so the parent must be a
  // different Folder.
  close();
  return openFolderIn(folderNode(parent.fd_), name, true, fd_);
}

int Folder::openExistingInside(const Folder& parent, const std::string& name) {
  close();
  return openFolderIn(folderNode(parent.fd_), name, false, fd_);
}

namespace {

// A null node is a free name. Pipes leave the switch and come out as kOther; with no default
// label, a compiler can warn when a kind is added and not handled.
EntryKind kindOfNode(const Node* node) {
  if (node == nullptr) {
    return EntryKind::kNothing;
  }
  switch (node->kind) {
    case Node::Kind::kFile:
      return EntryKind::kFile;
    case Node::Kind::kFolder:
      return EntryKind::kFolder;
    case Node::Kind::kLink:
      return EntryKind::kLink;
    case Node::Kind::kPipe:
      break;
  }
  return EntryKind::kOther;
}

}  // namespace

int Folder::kindOf(const std::string& name, EntryKind& own, EntryKind& followed) const {
  Node* within = folderNode(fd_);
  if (!within) {
    return EBADF;
  }
  const MemoryFileSystem::Lookup at = fileSystem().lookupIn(within, name, false);
  if (at.error != 0) {
    return at.error;
  }
  // Anything but a link leads to itself, so one lookup answers both questions; only a link needs
  // the second one.
  own = followed = kindOfNode(at.node);
  if (own != EntryKind::kLink) {
    return 0;
  }
  const MemoryFileSystem::Lookup end = fileSystem().lookupIn(within, name, true);
  // These three errors mean that the link leads nowhere: the target is missing, the links run in a
  // circle, or a part of the path is no folder. That is an answer, not a failure: a link to
  // "gone/b" gives kLink and kNothing with result 0.
  if (end.error != 0 && end.error != ENOENT && end.error != ELOOP && end.error != ENOTDIR) {
    return end.error;
  }
  followed = end.error != 0 ? EntryKind::kNothing : kindOfNode(end.node);
  return 0;
}

void Folder::close() {
  if (fd_ >= 0) {
    fileSystem().close(fd_);
    fd_ = -1;
  }
}

int Folder::renameReplacing(const std::string& from, const std::string& to) const {
  if (const int rc = refusal(FileCall::kRename); rc != 0) {
    return rc;
  }
  return renameIn(folderNode(fd_), from, to, true);
}

// Tries the direct rename first and falls back to a look at the target and a plain rename when the
// volume does not have it. Tests reach the fallback through the hook or through refuseLinks.
int Folder::renameNoReplace(const std::string& from, const std::string& to) const {
  int rc = refusal(FileCall::kRenameNoReplace);
  if (rc == 0 && fileSystem().refuseLinks) {
    rc = EINVAL;  // a volume without links has no such rename either
  }
  if (rc == 0) {
    return renameIn(folderNode(fd_), from, to, false);
  }
  // Only these three values say that the call is not supported; any other one is a real failure
  // and goes to the caller.
  if (rc != EINVAL && rc != ENOSYS && rc != EOPNOTSUPP) {
    return rc;
  }
  // Looking and then renaming are two steps, which holds here because the file system is used from
  // one thread. The rename that follows asks the hook again, this time as kRename.
  const MemoryFileSystem::Lookup target = fileSystem().lookupIn(folderNode(fd_), to, false);
  if (target.error != 0) {
    return target.error;
  }
  if (target.node) {
    return EEXIST;
  }
  return renameReplacing(from, to);
}

int Folder::link(const std::string& from, const std::string& to) const {
  if (const int rc = refusal(FileCall::kLink); rc != 0) {
    return rc;
  }
  return linkIn(folderNode(fd_), from, folderNode(fd_), to);
}

int Folder::remove(const std::string& name) const {
  return removeFound(fileSystem().lookupIn(folderNode(fd_), name, false));
}

int Folder::identityOf(const std::string& name, FileIdentity& out) const {
  // Follows links, unlike remove() and regularFilePermissions(), so a link has the identity of the
  // file it leads to.
  const MemoryFileSystem::Lookup at = fileSystem().lookupIn(folderNode(fd_), name, true);
  if (at.error != 0 || !at.node) {
    return at.error != 0 ? at.error : ENOENT;
  }
  out = {kDevice, at.node->inode};
  return 0;
}

int Folder::regularFilePermissions(const std::string& name, Permissions& out) const {
  const MemoryFileSystem::Lookup at = fileSystem().lookupIn(folderNode(fd_), name, false);
  if (at.error != 0 || !at.node) {
    return at.error != 0 ? at.error : ENOENT;
  }
  // The lookup does not follow links, so a link ends here with EINVAL and its target's permissions
  // are not reported.
  if (at.node->kind != Node::Kind::kFile) {
    return EINVAL;
  }
  out.bits = at.node->mode & 0777u;
  return 0;
}

// One user, who may write what its owner may.
int Folder::mayWrite(const std::string& name) const {
  Permissions permissions;
  if (const int rc = regularFilePermissions(name, permissions); rc != 0) {
    return rc;
  }
  return permissions.ownerMayWrite() ? 0 : EACCES;
}

int Folder::names(std::vector<std::string>& out, std::size_t* unnamed) const {
  if (unnamed != nullptr) {
    *unnamed = 0;  // every name here is bytes, as the program takes them
  }
  const Node* folder = folderNode(fd_);
  if (!folder) {
    return EBADF;
  }
  fileSystem().namesIn(*folder, out);
  return 0;
}

int Folder::sync() const {
  if (const int rc = refusal(FileCall::kSync); rc != 0) {
    return rc;
  }
  if (const int rc = injected(memfs::FaultCall::kSync); rc != 0) {
    return rc;
  }
  MemoryFileSystem::instance().noteSynced(folderNode(fd_));
  return folderNode(fd_) ? 0 : EBADF;
}

int Folder::syncFileSystem() const {
  if (const int rc = refusal(FileCall::kSyncFileSystem); rc != 0) {
    return rc;
  }
  // The plan has one sync fault for files, folders and the whole file system; the hook can refuse
  // this call alone through kSyncFileSystem. Either way nothing is marked durable.
  if (const int rc = injected(memfs::FaultCall::kSync); rc != 0) {
    return rc;
  }
  if (folderNode(fd_) == nullptr) {
    return EBADF;
  }
  // Every file's bytes and every folder's names, as syncfs makes them.
  MemoryFileSystem::instance().markAllDurable();
  return 0;
}

// --- File ---

File::~File() {
  close();
}

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int File::openRead(const std::string& path) {
  close();
  return openFound(fileSystem().lookup(path, true), fd_);
}

int File::openRead(const std::string& path, FileIdentity& identity) {
  if (const int rc = openRead(path); rc != 0) {
    return rc;
  }
  // A failure here closes the file again, so the caller does not end up with an error and an open
  // file.
  if (const int rc = this->identity(identity); rc != 0) {
    close();
    return rc;
  }
  return 0;
}

int File::openReadWrite(const std::string& path, FileIdentity& identity) {
  if (const int rc = openRead(path, identity); rc != 0) {
    return rc;
  }
  // The file was opened for reading, and the right to write is added to the descriptor afterwards.
  // It is open at this point, since openRead() has succeeded.
  fileSystem().descriptor(fd_)->writable = true;
  return 0;
}

// Links are not followed here, in contrast to openRead(): a link under this name gives ELOOP.
int File::openReadIn(const Folder& folder, const std::string& name) {
  close();
  return openFound(fileSystem().lookupIn(folderNode(folder.fd_), name, false), fd_);
}

int File::createExclusive(const std::string& path) {
  close();
  // The last link is not followed, so a link at the path counts as something that stands there and
  // gives EEXIST even when its target is missing, as O_EXCL does.
  return createFound(fileSystem().lookup(path, false), fd_);
}

int File::createExclusiveIn(const Folder& folder, const std::string& name) {
  close();
  return createFound(fileSystem().lookupIn(folderNode(folder.fd_), name, false), fd_);
}

int File::createUnnamedIn(const Folder& folder) {
  close();
  if (const int rc = refusal(FileCall::kCreateUnnamed); rc != 0) {
    return rc;
  }
  // The same answer Linux gives for O_TMPFILE on a volume that cannot do it.
  if (fileSystem().refuseUnnamed) {
    return EOPNOTSUPP;
  }
  if (!folderNode(folder.fd_)) {
    return EBADF;
  }
  if (const int rc = injected(memfs::FaultCall::kCreate); rc != 0) {
    return rc;
  }
  // The node is in no folder yet. Until linkAs() gives it a name, it can be reached only through
  // this descriptor.
  fd_ = fileSystem().open(fileSystem().newNode(Node::Kind::kFile), true);
  return 0;
}

int File::linkAs(const Folder& folder, const std::string& name) {
  if (const int rc = refusal(FileCall::kLink); rc != 0) {
    return rc;
  }
  memfs::OpenNode* open = fileSystem().descriptor(fd_);
  Node* target = folderNode(folder.fd_);
  if (open == nullptr || !target) {
    return EBADF;
  }
  if (fileSystem().refuseLinks) {
    return EPERM;
  }
  const MemoryFileSystem::Lookup at = fileSystem().lookupIn(target, name, false);
  if (at.error != 0) {
    return at.error;
  }
  if (at.node) {
    return EEXIST;
  }
  if (const int rc = injected(memfs::FaultCall::kLink); rc != 0) {
    return rc;
  }
  // The name goes to the open node, so the file stays open and later writes through it show under
  // the new name.
  fileSystem().addName(at.folder, at.name, open->node);
  return 0;
}

void File::close() {
  if (fd_ >= 0) {
    fileSystem().close(fd_);
    fd_ = -1;
  }
}

IoResult File::readAt(std::uint64_t offset, std::span<std::byte> buffer) const {
  memfs::OpenNode* open = fileSystem().descriptor(fd_);
  if (open == nullptr) {
    return {0, EBADF};
  }
  const std::vector<std::byte>& bytes = open->node->bytes;
  // Reading at or past the end is an empty result, not an error, and does not ask the plan. The
  // test also keeps the subtraction below from wrapping.
  if (offset >= bytes.size() || buffer.empty()) {
    return {};
  }
  if (const int rc = injected(memfs::FaultCall::kRead); rc != 0) {
    return {0, rc};
  }
  // A read across the end is cut: offset 90 with a 64-byte buffer in a file of 100 bytes gives 10.
  const std::size_t count = std::min<std::size_t>(buffer.size(), bytes.size() - offset);
  std::memcpy(buffer.data(), bytes.data() + offset, count);
  return {count, 0};
}

IoResult File::copyTo(std::uint64_t, std::size_t, File&) const {
  return {0, EXDEV};  // no system to copy in: the engine copies through memory
}

// Writes at the descriptor's own position and moves it on; writeAt() neither uses nor changes that
// position.
int File::writeAll(std::span<const std::byte> bytes) {
  memfs::OpenNode* open = fileSystem().descriptor(fd_);
  if (open == nullptr || !open->writable) {
    return EBADF;
  }
  if (bytes.empty()) {
    return 0;
  }
  // A full disk takes what fits of a write, then refuses the rest.
  const int fault = injected(memfs::FaultCall::kWrite);
  if (fault != 0) {
    // The part that fits is still stored although an error is returned: with shortWrite, 50 of 101
    // bytes land and the position moves by 50. Without it nothing is written.
    bytes = bytes.first(MemoryFileSystem::instance().faults.shortWrite ? bytes.size() / 2 : 0);
  }
  std::vector<std::byte>& data = open->node->bytes;
  const std::uint64_t end = open->position + bytes.size();
  // If the file was truncated below the position, the resize fills the gap with zeros.
  if (end > data.size()) {
    data.resize(end);
  }
  if (!bytes.empty()) {
    std::memcpy(data.data() + open->position, bytes.data(), bytes.size());
  }
  open->position = end;
  return fault;
}

int File::writeAt(std::uint64_t offset, std::span<const std::byte> bytes) {
  if (const int rc = refusal(FileCall::kWriteAt); rc != 0) {
    return rc;
  }
  memfs::OpenNode* open = fileSystem().descriptor(fd_);
  if (open == nullptr || !open->writable) {
    return EBADF;
  }
  // Must come before the sector arithmetic, where an empty write at offset 0 would make the last
  // byte's offset wrap around.
  if (bytes.empty()) {
    return 0;
  }
  // A full disk takes what fits of a write, then refuses the rest; a write
  // inside one 512-byte sector reaches the disk whole or not at all, as a
  // disk writes its sectors.
  constexpr std::uint64_t kSector = 512;
  // Compares the sectors of the first and last byte. At offset 500, 12 bytes end at 511 and stay
  // in one sector; 13 bytes reach 512 and touch two, so a short write may split them.
  const bool oneSector = offset / kSector == (offset + bytes.size() - 1) / kSector;
  const int fault = injected(memfs::FaultCall::kWrite);
  if (fault != 0) {
    const bool halfOfIt = MemoryFileSystem::instance().faults.shortWrite && !oneSector;
    bytes = bytes.first(halfOfIt ? bytes.size() / 2 : 0);
  }
  std::vector<std::byte>& data = open->node->bytes;
  if (!bytes.empty()) {
    // Growth happens only when bytes are stored, so a failed write that stores nothing leaves the
    // size alone. A gap before the offset reads as zeros.
    if (offset + bytes.size() > data.size()) {
      data.resize(offset + bytes.size());
    }
    std::memcpy(data.data() + offset, bytes.data(), bytes.size());
  }
  return fault;
}

int File::truncate(std::uint64_t length) {
  memfs::OpenNode* open = fileSystem().descriptor(fd_);
  if (open == nullptr || !open->writable) {
    return EBADF;
  }
  // Can also lengthen the file, with zeros. The write position stays where it was.
  open->node->bytes.resize(length);
  return 0;
}

int File::size(std::uint64_t& out) const {
  memfs::OpenNode* open = fileSystem().descriptor(fd_);
  if (open == nullptr) {
    return EBADF;
  }
  out = open->node->bytes.size();
  return 0;
}

int File::identity(FileIdentity& out) const {
  memfs::OpenNode* open = fileSystem().descriptor(fd_);
  if (open == nullptr) {
    return EBADF;
  }
  out = {kDevice, open->node->inode};
  return 0;
}

int File::linkCount(std::uint64_t& out) const {
  memfs::OpenNode* open = fileSystem().descriptor(fd_);
  if (open == nullptr) {
    return EBADF;
  }
  out = open->node->names;
  return 0;
}

int File::permissions(Permissions& out) const {
  memfs::OpenNode* open = fileSystem().descriptor(fd_);
  if (open == nullptr) {
    return EBADF;
  }
  out.bits = open->node->mode & 0777u;
  return 0;
}

int File::setPermissions(Permissions permissions) {
  memfs::OpenNode* open = fileSystem().descriptor(fd_);
  if (open == nullptr) {
    return EBADF;
  }
  // Comes before the change, so a failed call leaves the old permissions.
  if (const int rc = injected(memfs::FaultCall::kPermissions); rc != 0) {
    return rc;
  }
  open->node->mode = permissions.bits & 0777u;
  return 0;
}

int File::setHidden(bool) {
  return 0;
}

int File::tryLock() {
  memfs::OpenNode* open = fileSystem().descriptor(fd_);
  if (open == nullptr) {
    return EBADF;
  }
  // The lock belongs to the descriptor, as with flock(): a second File on the same node gets
  // EWOULDBLOCK, while the holder may lock again. A negative lockedBy means that the lock is free.
  if (open->node->lockedBy >= 0 && open->node->lockedBy != fd_) {
    return EWOULDBLOCK;
  }
  open->node->lockedBy = fd_;
  return 0;
}

// No times are kept: the stamp is the identity and the size.
int File::stamp(FileStamp& out) const {
  memfs::OpenNode* open = fileSystem().descriptor(fd_);
  if (open == nullptr) {
    return EBADF;
  }
  // Must be put together exactly as in stampOf(), or an unchanged file would look changed when the
  // two stamps are compared.
  out = {{kDevice, open->node->inode}, open->node->bytes.size(), 0};
  return 0;
}

// No owners here: the mode alone.
int File::takeOwnershipOf(const Folder& folder, const std::string& name) {
  Permissions old;
  if (const int rc = folder.regularFilePermissions(name, old); rc != 0) {
    return rc;
  }
  return setPermissions(old);
}

// Nothing open stops a rename here: `heldAtTo` stays open on the replaced
// file, as on POSIX.
int File::renameReplacing(const Folder& folder, const std::string& from, const std::string& to,
                          File* /*heldAtTo*/) {
  // Goes through the folder's rename, so the hook's kRename and the plan's rename fault apply here
  // too.
  return folder.renameReplacing(from, to);
}

int File::sync() {
  if (const int rc = refusal(FileCall::kSync); rc != 0) {
    return rc;
  }
  if (const int rc = injected(memfs::FaultCall::kSync); rc != 0) {
    return rc;
  }
  memfs::OpenNode* open = fileSystem().descriptor(fd_);
  if (open == nullptr) {
    return EBADF;
  }
  // Reached only when neither the hook nor the plan failed the call, so a failed sync does not
  // count as synced.
  MemoryFileSystem::instance().noteSynced(open->node);
  return 0;
}

int File::reserve(std::uint64_t) {
  if (const int rc = refusal(FileCall::kReserve); rc != 0) {
    return rc;
  }
  return fileSystem().descriptor(fd_) != nullptr ? 0 : EBADF;  // memory needs no room kept
}

// --- Paths ---

const char kPathSeparator = '/';

// Gives 2 for "a/b" and 0 for "a". For "a/" it gives 2, the length of the path, which means an
// empty last part.
std::size_t lastPartStart(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

unsigned usableProcessorCount() {
  return 1;  // one thread: each input runs the same way every time
}

std::size_t openFileLimit() {
  return 1024;
}

int regularFileSize(const std::string& path, std::uint64_t& out) {
  // Opening the file first limits the answer to regular files and brings in the open fault; the
  // destructor closes it on both ways out.
  File file;
  if (const int rc = file.openRead(path); rc != 0) {
    return rc;
  }
  return file.size(out);
}

int removeFile(const std::string& path) {
  // The last link is not followed, so the link goes and its target stays.
  return removeFound(fileSystem().lookup(path, false));
}

int identityOf(const std::string& path, FileIdentity& out) {
  const MemoryFileSystem::Lookup at = fileSystem().lookup(path, true);
  if (at.error != 0 || !at.node) {
    return at.error != 0 ? at.error : ENOENT;
  }
  out = {kDevice, at.node->inode};
  return 0;
}

int stampOf(const std::string& path, FileStamp& out) {
  const MemoryFileSystem::Lookup at = fileSystem().lookup(path, true);
  if (at.error != 0 || !at.node) {
    return at.error != 0 ? at.error : ENOENT;
  }
  out = {{kDevice, at.node->inode}, at.node->bytes.size(), 0};
  return 0;
}

// Follows the links at the end of the path one by one instead of leaving it to the lookup, so that
// it can name a target that does not exist yet.
int linkTarget(const std::string& path, std::string& out) {
  constexpr int kMostLinks = 40;
  std::string current = path;
  // Up to 41 lookups: a chain of 40 links still ends at its target, while one of 41, or a circle,
  // gives ELOOP.
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    const MemoryFileSystem::Lookup at = fileSystem().lookup(current, false);
    // ENOENT is let through: when a folder on the way is missing, the path reached so far is the
    // answer.
    if (at.error != 0 && at.error != ENOENT) {
      return at.error;
    }
    if (at.error != 0 || !at.node || at.node->kind != Node::Kind::kLink) {
      out = std::move(current);
      return 0;
    }
    std::string target = at.node->target;
    // A relative target counts from the folder the link stands in: "dir/a" leading to "b" becomes
    // "dir/b". A link path without a slash needs nothing in front.
    if (!target.starts_with('/')) {
      const std::size_t slash = current.find_last_of('/');
      if (slash != std::string::npos) {
        target = current.substr(0, slash + 1) + target;
      }
    }
    current = std::move(target);
  }
  return ELOOP;
}

int absolutePath(const std::string& path, std::string& out) {
  out = path.starts_with('/') ? path : "/" + path;  // the current folder is the root
  return 0;
}

}  // namespace lundrove::system
