#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lundrove::system {

// The device and inode of a file: two paths name the same file exactly when
// their identities are equal.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Bytes moved by a read, and the errno value if it stopped on an error.
struct IoResult {
  std::size_t bytes = 0;
  int osError = 0;
};

// Who may read and write a file, as the nine rwx bits of owner, group and
// others (a system without them maps its read-only flag onto the write bits).
struct Permissions {
  std::uint32_t bits = 0;
  [[nodiscard]] bool ownerMayWrite() const { return (bits & 0200u) != 0; }
  friend bool operator==(const Permissions&, const Permissions&) = default;
};

// What tells one state of a file from another: its identity, its size and
// the time it was last written (nanoseconds since 1970 where the system
// keeps them). Another program that replaces or rewrites the file changes it.
struct FileStamp {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// What stands at a name: nothing, a regular file, a folder, a link, or
// something else (a pipe, a device).
enum class EntryKind { kNothing, kFile, kFolder, kLink, kOther };

// A folder held open, so that the files made in it stay in that folder even
// when its path is renamed or replaced by a link meanwhile. Names given to
// the calls below are single names inside the folder; a link at such a name
// is never followed unless a call says so.
class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Opens the folder at `path` ("" is the current folder), links in the path
  // followed: the folder the path names now is the one used from then on.
  [[nodiscard]] int open(const std::string& path);
  // Opens the folder `name` inside `parent`, making it first when nothing
  // stands there; ENOTDIR or ELOOP when a link or anything but a folder does.
  [[nodiscard]] int openInside(const Folder& parent, const std::string& name);
  // Opens the folder `name` inside `parent`, which must stand there: ENOENT
  // when nothing does, ENOTDIR or ELOOP when a link or anything but a folder
  // does. Nothing is made.
  [[nodiscard]] int openExistingInside(const Folder& parent, const std::string& name);
  [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
  void close();

  // What stands at `name`, a link not followed (`own`), and what a link
  // there leads to (`followed`: kNothing for a link to nothing; the same as
  // `own` when it is no link).
  [[nodiscard]] int kindOf(const std::string& name, EntryKind& own, EntryKind& followed) const;

  // Gives `from` the name `to`, replacing what stands there.
  [[nodiscard]] int renameReplacing(const std::string& from, const std::string& to) const;
  // Gives `from` the name `to` only when nothing, a link included, stands
  // there (EEXIST otherwise). Where the file system cannot do that in one
  // step, the check and the rename are two steps with a small window between.
  [[nodiscard]] int renameNoReplace(const std::string& from, const std::string& to) const;
  // Gives the file `from` the second name `to`; EEXIST when anything stands
  // at `to`, EOPNOTSUPP where no second names are made (FAT; Windows, whose
  // callers rename instead).
  [[nodiscard]] int link(const std::string& from, const std::string& to) const;
  [[nodiscard]] int remove(const std::string& name) const;
  // The identity of the file at `name`, a link there followed.
  [[nodiscard]] int identityOf(const std::string& name, FileIdentity& out) const;
  // Whether a regular file (not a link) stands at `name`, and its permissions:
  // ENOENT when nothing stands there, EINVAL when something else does.
  [[nodiscard]] int regularFilePermissions(const std::string& name, Permissions& out) const;
  // Whether this process may write the regular file (not a link) at `name`:
  // 0 when it may, EACCES when the system's check of the file for the
  // effective user says no (for a user allowed everything, when the owner's
  // write bit is clear), ENOENT when nothing stands there, EISDIR for a
  // folder and EINVAL for anything else (a folder may read EINVAL where the
  // system does not tell).
  [[nodiscard]] int mayWrite(const std::string& name) const;
  // The names in the folder, "." and ".." left out. `unnamed`, when given,
  // counts the names left out as no text of this program (Windows: half of a
  // surrogate pair).
  [[nodiscard]] int names(std::vector<std::string>& out, std::size_t* unnamed = nullptr) const;
  // Makes completed renames and links in the folder durable.
  [[nodiscard]] int sync() const;
  // Makes everything already written on the folder's file system durable,
  // the bytes and names of every file there, in one call: the way to make
  // many files durable at once. EOPNOTSUPP where the system has no such call
  // or where the file system is not known to honour it (FUSE volumes,
  // network shares): files there are synced one by one instead.
  [[nodiscard]] int syncFileSystem() const;

 private:
  friend class File;  // creates and links files inside the folder
  int fd_ = -1;
};

// An open file of the operating system, closed when the object goes. Paths
// are in the system's file name encoding (UTF-8 on Linux). Every operation
// that can fail returns the errno value of the failure, 0 on success.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens the regular file at `path` for reading. The open never waits (a
  // pipe or a device put there is opened without blocking) and what was
  // opened is then checked: EISDIR for a folder, EINVAL for anything else
  // that is not a regular file.
  [[nodiscard]] int openRead(const std::string& path);
  // The same, also giving the identity of the file opened, from the look at
  // it that checks what it is.
  [[nodiscard]] int openRead(const std::string& path, FileIdentity& identity);
  // The same for the regular file at `name` inside `folder`; a link there is
  // not followed (ELOOP).
  [[nodiscard]] int openReadIn(const Folder& folder, const std::string& name);
  // Opens the regular file at `path`, links followed, for reading and
  // writing, as openRead() opens it for reading (with its errors); nothing is
  // made. `identity` receives the identity of the file opened.
  [[nodiscard]] int openReadWrite(const std::string& path, FileIdentity& identity);
  // Creates a new file for reading and writing; fails when anything, a link
  // included, already stands at `path`.
  [[nodiscard]] int createExclusive(const std::string& path);
  // The same, at `name` inside `folder`.
  [[nodiscard]] int createExclusiveIn(const Folder& folder, const std::string& name);

  // Creates a file with no name in `folder`, for reading and writing; it
  // vanishes when closed unless linkAs() names it. EOPNOTSUPP, EISDIR or
  // EINVAL when the file system cannot make such files.
  [[nodiscard]] int createUnnamedIn(const Folder& folder);
  // Gives the unnamed file the name `name` in `folder`; EEXIST when anything,
  // a link included, stands there.
  [[nodiscard]] int linkAs(const Folder& folder, const std::string& name);

  [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
  void close();

  // Reads up to buffer.size() bytes at `offset`, fewer only at the end of the
  // file or on an error.
  [[nodiscard]] IoResult readAt(std::uint64_t offset, std::span<std::byte> buffer) const;
  // Writes every byte at the current position.
  [[nodiscard]] int writeAll(std::span<const std::byte> bytes);
  // Writes every byte at `offset`, the file grown as needed (what lies between
  // its old end and `offset` reads as zeros); the current position stays
  // where it was.
  [[nodiscard]] int writeAt(std::uint64_t offset, std::span<const std::byte> bytes);
  // Cuts the file to `length` bytes.
  [[nodiscard]] int truncate(std::uint64_t length);
  // Copies up to `length` bytes at `offset` to the current position of `out`
  // inside the system, without passing them through this program; fewer
  // only at the end of the file or on an error. EXDEV, EINVAL, EOPNOTSUPP or
  // ENOSYS when the system cannot copy between these two files that way.
  [[nodiscard]] IoResult copyTo(std::uint64_t offset, std::size_t length, File& out) const;
  [[nodiscard]] int size(std::uint64_t& out) const;
  [[nodiscard]] int identity(FileIdentity& out) const;
  // How many names the file has; 0 once its last name was removed (on
  // Windows, also once it is to go when its last handle closes).
  [[nodiscard]] int linkCount(std::uint64_t& out) const;
  [[nodiscard]] int permissions(Permissions& out) const;
  [[nodiscard]] int setPermissions(Permissions permissions);
  // Hides the file from the system's file browser, or shows it again: the
  // hidden attribute on Windows. Elsewhere a name that begins with "." is
  // what hides a file, and nothing is done.
  [[nodiscard]] int setHidden(bool hidden);
  // Takes an advisory lock that only one open file may hold at a time, without
  // waiting: EWOULDBLOCK when another holds it. Released when the file closes.
  [[nodiscard]] int tryLock();
  // The same lock, waiting for it at most `wait`: EWOULDBLOCK when another
  // open file still holds it then.
  [[nodiscard]] int lock(std::chrono::milliseconds wait);
  [[nodiscard]] int stamp(FileStamp& out) const;
  // Gives this file the owner, group and mode bits (set-user-ID, set-group-ID
  // and sticky included) of the regular file at `name` in `folder`, as far as
  // this process may: the owner where the system allows it, else the group
  // when this user belongs to it. A set-user-ID or set-group-ID bit is
  // dropped when its owner or group could not be kept. Only what differs is
  // asked of the system, so a file system without owners or modes (FAT),
  // where they always agree, is never asked. Windows keeps the read-only
  // flag alone. Returns 0 or the errno value of a failure to set the mode.
  [[nodiscard]] int takeOwnershipOf(const Folder& folder, const std::string& name);
  // Gives this file, now named `from` in `folder`, the name `to` there,
  // replacing what stands there in one step. `heldAtTo`, when given, is
  // another file the program holds open that may be the one at `to`. Where an
  // open file cannot be replaced (Windows), that file is closed for the
  // rename and, if the rename fails, opened again for reading; it stays
  // closed when the file at `to` is then not the same one.
  [[nodiscard]] int renameReplacing(const Folder& folder, const std::string& from,
                                    const std::string& to, File* heldAtTo = nullptr);
  // Flushes the file's data and metadata to the disk.
  [[nodiscard]] int sync();
  // Reserves room on the disk for the file to grow to `length` bytes, its
  // size left as it is, so that the writes that follow fill blocks found
  // beforehand. EOPNOTSUPP where the file system cannot.
  [[nodiscard]] int reserve(std::uint64_t length);
  [[nodiscard]] int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
};

// Whether `rc`, from File::tryLock() or File::lock(), says that the file
// system has no such locks (some network shares): no other program can
// take one there either.
[[nodiscard]] bool locksUnsupported(int rc);

// Calls `attempt` again while its answer is one `busy` accepts, until `wait`
// has passed, and returns its last answer. Short pauses at first, so that
// something busy for a moment costs little; File::lock() waits so.
[[nodiscard]] int retryWhileBusy(std::chrono::milliseconds wait,
                                 const std::function<int()>& attempt,
                                 const std::function<bool(int)>& busy);

// The separator that joins a folder and a name in the system's paths.
extern const char kPathSeparator;
// Where the last part of `path` starts: just after its last folder separator
// ("/"; on Windows also "\\" and the ":" of a drive), 0 when it has none.
[[nodiscard]] std::size_t lastPartStart(std::string_view path);

// Path operations. Each returns 0 or the errno value of the failure.
[[nodiscard]] int removeFile(const std::string& path);
// The size of the regular file at `path`, opened for reading as
// File::openRead() opens it (with its errors) and closed again.
[[nodiscard]] int regularFileSize(const std::string& path, std::uint64_t& out);
// The identity of the file at `path`, following links.
[[nodiscard]] int identityOf(const std::string& path, FileIdentity& out);
// The stamp of the file at `path`, following links.
[[nodiscard]] int stampOf(const std::string& path, FileStamp& out);
// The file a chain of links at `path` ends on: `path` itself when no link
// stands there (or nothing does), else where the last link points, which may
// not exist yet. ELOOP for a chain that does not end.
[[nodiscard]] int linkTarget(const std::string& path, std::string& out);
// `path` as an absolute path: a relative one is taken from the current
// folder. Nothing else about it changes (links and ".." stay as they are).
[[nodiscard]] int absolutePath(const std::string& path, std::string& out);

// The calls a test can make the file layer refuse, to show what happens on a
// file system that lacks them.
enum class FileCall {
  kCreateUnnamed,
  kLink,
  kRenameNoReplace,
  kRename,
  kSync,
  kSyncFileSystem,
  kKernelCopy,
  kReserve,
  kWriteAt,
};

// Test seam: when set, every call above of a kind in FileCall asks it first;
// a non-zero answer is returned as that call's errno value without the call
// being made. An empty hook (the default) asks nothing.
using FileCallHook = std::function<int(FileCall)>;
void setFileCallHook(FileCallHook hook);

// The processors this process may run on, at least 1.
[[nodiscard]] unsigned usableProcessorCount();

// How many files this process may hold open at once. The first call raises
// the system's soft limit to its hard one where it is lower, as any process
// may (the soft limit only guards programs that wait on descriptors with
// select(), which this one never does).
[[nodiscard]] std::size_t openFileLimit();

}  // namespace lundrove::system
