// POSIX implementation of the file layer.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "system/file.h"
#include "system/terminal.h"

namespace lundrove::system {
namespace {

FileCallHook& callHook() {
  static FileCallHook hook;
  return hook;
}

// The answer of the test seam for `call`: 0 lets the call go ahead.
int refusal(FileCall call) {
  const FileCallHook& hook = callHook();
  return hook ? hook(call) : 0;
}

// Writes every byte: with pwrite() at `offset` when one is given, else with
// write() at the current position.
int writeEvery(int fd, std::span<const std::byte> bytes, std::optional<std::uint64_t> offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::byte* from = bytes.data() + done;
    const std::size_t left = bytes.size() - done;
    const ssize_t n = offset ? ::pwrite(fd, from, left, static_cast<off_t>(*offset + done))
                             : ::write(fd, from, left);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int errnoUnless(bool ok) {
  return ok ? 0 : errno;
}

FileIdentity identityFrom(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

FileStamp stampFrom(const struct stat& st) {
  constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
  return {identityFrom(st), static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNanosecondsPerSecond +
              static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

int regularFileCheck(const struct stat& st) {
  if (S_ISREG(st.st_mode)) {
    return 0;
  }
  return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

// The status of the open `fd` in `st` when it is a regular file; else the
// errno value that says what it is.
int statusIfRegular(int fd, struct stat& st) {
  const int rc = errnoUnless(::fstat(fd, &st) == 0);
  return rc != 0 ? rc : regularFileCheck(st);
}

// Keeps `fd`, just opened non-blocking (-1 when the open failed), in `out`
// when it is a regular file, else closes it. Opening without blocking lets a
// pipe or a device open at once instead of waiting for a writer; the
// descriptor then tells what was opened, whatever stands at the name by now.
// The file's status flags are cleared whole: O_NONBLOCK is the only one the
// opens here set. `identity`, when given, receives the file's identity.
int keepIfRegular(int fd, int& out, FileIdentity* identity = nullptr) {
  if (fd < 0) {
    return errno;
  }
  struct stat st {};
  int rc = statusIfRegular(fd, st);
  if (rc == 0) {
    rc = errnoUnless(::fcntl(fd, F_SETFL, 0) == 0);
  }
  if (rc != 0) {
    ::close(fd);
    return rc;
  }
  if (identity != nullptr) {
    *identity = identityFrom(st);
  }
  out = fd;
  return 0;
}

// Whether renameat2 turned the flag down rather than the rename itself.
bool noReplaceUnsupported(int rc) {
  return rc == EINVAL || rc == ENOSYS || rc == EOPNOTSUPP;
}

}  // namespace

void setFileCallHook(FileCallHook hook) {
  callHook() = std::move(hook);
}

Folder::~Folder() {
  close();
}

Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int Folder::open(const std::string& path) {
  close();
  fd_ = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return errnoUnless(fd_ >= 0);
}

int Folder::openInside(const Folder& parent, const std::string& name) {
  close();
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  fd_ = ::openat(parent.fd_, name.c_str(), kFlags);
  if (fd_ < 0 && errno == ENOENT) {
    if (::mkdirat(parent.fd_, name.c_str(), 0777) != 0 && errno != EEXIST) {
      return errno;
    }
    fd_ = ::openat(parent.fd_, name.c_str(), kFlags);
  }
  return errnoUnless(fd_ >= 0);
}

int Folder::openExistingInside(const Folder& parent, const std::string& name) {
  close();
  fd_ = ::openat(parent.fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return errnoUnless(fd_ >= 0);
}

namespace {

EntryKind kindFrom(const struct stat& st) {
  if (S_ISREG(st.st_mode)) {
    return EntryKind::kFile;
  }
  if (S_ISDIR(st.st_mode)) {
    return EntryKind::kFolder;
  }
  return S_ISLNK(st.st_mode) ? EntryKind::kLink : EntryKind::kOther;
}

}  // namespace

int Folder::kindOf(const std::string& name, EntryKind& own, EntryKind& followed) const {
  struct stat st {};
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) {
      return errno;
    }
    own = followed = EntryKind::kNothing;
    return 0;
  }
  own = followed = kindFrom(st);
  if (own != EntryKind::kLink) {
    return 0;
  }
  if (::fstatat(fd_, name.c_str(), &st, 0) != 0) {
    if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR) {
      return errno;
    }
    followed = EntryKind::kNothing;
    return 0;
  }
  followed = kindFrom(st);
  return 0;
}

void Folder::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

int Folder::renameReplacing(const std::string& from, const std::string& to) const {
  if (const int rc = refusal(FileCall::kRename); rc != 0) {
    return rc;
  }
  return errnoUnless(::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0);
}

int Folder::renameNoReplace(const std::string& from, const std::string& to) const {
  // A look comes first: some file systems (FAT through FUSE) take the
  // no-replace flag and replace all the same. Where the atomic form is
  // missing (some network shares) the look and a plain rename are all there
  // is: another program could put a file there in between; nothing else
  // closes that window on such a file system.
  struct stat st {};
  if (::fstatat(fd_, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    return EEXIST;
  }
  if (errno != ENOENT) {
    return errno;
  }
  int rc = refusal(FileCall::kRenameNoReplace);
  if (rc == 0) {
    rc = errnoUnless(::renameat2(fd_, from.c_str(), fd_, to.c_str(), RENAME_NOREPLACE) == 0);
  }
  return noReplaceUnsupported(rc) ? renameReplacing(from, to) : rc;
}

int Folder::link(const std::string& from, const std::string& to) const {
  if (const int rc = refusal(FileCall::kLink); rc != 0) {
    return rc;
  }
  return errnoUnless(::linkat(fd_, from.c_str(), fd_, to.c_str(), 0) == 0);
}

int Folder::remove(const std::string& name) const {
  return errnoUnless(::unlinkat(fd_, name.c_str(), 0) == 0);
}

int Folder::identityOf(const std::string& name, FileIdentity& out) const {
  struct stat st {};
  if (::fstatat(fd_, name.c_str(), &st, 0) != 0) {
    return errno;
  }
  out = identityFrom(st);
  return 0;
}

int Folder::regularFilePermissions(const std::string& name, Permissions& out) const {
  struct stat st {};
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno;
  }
  if (!S_ISREG(st.st_mode)) {
    return EINVAL;
  }
  out.bits = static_cast<std::uint32_t>(st.st_mode) & 0777u;
  return 0;
}

int Folder::mayWrite(const std::string& name) const {
  struct stat st {};
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno;
  }
  if (const int rc = regularFileCheck(st); rc != 0) {
    return rc;
  }
  // The system lets root write any file: then the owner's write bit says
  // whether the file is meant to be written.
  if (::geteuid() == 0) {
    return (st.st_mode & S_IWUSR) != 0 ? 0 : EACCES;
  }
  if (::faccessat(fd_, name.c_str(), W_OK, AT_EACCESS) == 0) {
    return 0;
  }
  return errno == EPERM || errno == EROFS ? EACCES : errno;
}

int Folder::names(std::vector<std::string>& out, std::size_t* unnamed) const {
  if (unnamed != nullptr) {
    *unnamed = 0;  // every name here is bytes, as the program takes them
  }
  // The listing gets a descriptor of its own: closedir closes it.
  const int listFd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) {
    return errno;
  }
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    const int rc = errno;
    ::close(listFd);
    return rc;
  }
  out.clear();
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      out.push_back(name);
    }
  }
  const int rc = errno;
  ::closedir(dir);
  return rc;
}

int Folder::sync() const {
  if (const int rc = refusal(FileCall::kSync); rc != 0) {
    return rc;
  }
  return errnoUnless(::fsync(fd_) == 0);
}

int Folder::syncFileSystem() const {
  if (const int rc = refusal(FileCall::kSyncFileSystem); rc != 0) {
    return rc;
  }
#ifdef __linux__
  // Only local file systems whose sync writes every dirty file and its
  // metadata and flushes the disk's cache; FUSE, network and other volumes
  // may sync less than an fsync of each file would.
  struct statfs fs {};
  if (::fstatfs(fd_, &fs) != 0) {
    return errno;
  }
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 alike
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return errnoUnless(::syncfs(fd_) == 0);
    default:
      return EOPNOTSUPP;
  }
#else
  return EOPNOTSUPP;
#endif
}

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
  return keepIfRegular(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), fd_);
}

int File::openRead(const std::string& path, FileIdentity& identity) {
  close();
  return keepIfRegular(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), fd_, &identity);
}

int File::openReadIn(const Folder& folder, const std::string& name) {
  close();
  return keepIfRegular(
      ::openat(folder.fd_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC), fd_);
}

int File::openReadWrite(const std::string& path, FileIdentity& identity) {
  close();
  return keepIfRegular(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC), fd_, &identity);
}

int File::createExclusive(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return errnoUnless(fd_ >= 0);
}

int File::createExclusiveIn(const Folder& folder, const std::string& name) {
  close();
  fd_ = ::openat(folder.fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return errnoUnless(fd_ >= 0);
}

int File::createUnnamedIn(const Folder& folder) {
  close();
  if (const int rc = refusal(FileCall::kCreateUnnamed); rc != 0) {
    return rc;
  }
  fd_ = ::openat(folder.fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  return errnoUnless(fd_ >= 0);
}

int File::linkAs(const Folder& folder, const std::string& name) {
  if (const int rc = refusal(FileCall::kLink); rc != 0) {
    return rc;
  }
  // Linking the descriptor itself needs a kernel of 6.10 or later (or a
  // privilege) and saves the walk through /proc; elsewhere the descriptor's
  // entry under /proc names the open file.
  static std::atomic<bool> emptyPathRefused{false};
  const bool tryEmptyPath = !emptyPathRefused.load(std::memory_order_relaxed);
  if (tryEmptyPath) {
    if (::linkat(fd_, "", folder.fd_, name.c_str(), AT_EMPTY_PATH) == 0) {
      return 0;
    }
    if (errno != ENOENT) {
      return errno;
    }
  }
  // ENOENT: refused, or the folder is gone; the way through /proc tells.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  if (::linkat(AT_FDCWD, self.c_str(), folder.fd_, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    return errno;
  }
  if (tryEmptyPath) {
    emptyPathRefused.store(true, std::memory_order_relaxed);
  }
  return 0;
}

void File::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

IoResult File::readAt(std::uint64_t offset, std::span<std::byte> buffer) const {
  IoResult result;
  while (result.bytes < buffer.size()) {
    const ssize_t n = ::pread(fd_, buffer.data() + result.bytes, buffer.size() - result.bytes,
                              static_cast<off_t>(offset + result.bytes));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      result.osError = errno;
      break;
    }
    if (n == 0) {
      break;
    }
    result.bytes += static_cast<std::size_t>(n);
  }
  return result;
}

int File::writeAll(std::span<const std::byte> bytes) {
  return writeEvery(fd_, bytes, std::nullopt);
}

int File::writeAt(std::uint64_t offset, std::span<const std::byte> bytes) {
  if (const int rc = refusal(FileCall::kWriteAt); rc != 0) {
    return rc;
  }
  return writeEvery(fd_, bytes, offset);
}

int File::truncate(std::uint64_t length) {
  int rc = 0;
  do {
    rc = errnoUnless(::ftruncate(fd_, static_cast<off_t>(length)) == 0);
  } while (rc == EINTR);
  return rc;
}

IoResult File::copyTo(std::uint64_t offset, std::size_t length, File& out) const {
  IoResult result;
  if (const int rc = refusal(FileCall::kKernelCopy); rc != 0) {
    result.osError = rc;
    return result;
  }
  auto from = static_cast<off64_t>(offset);
  while (result.bytes < length) {
    const ssize_t n = ::copy_file_range(fd_, &from, out.fd_, nullptr, length - result.bytes, 0);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      result.osError = errno;
      break;
    }
    if (n == 0) {
      break;
    }
    result.bytes += static_cast<std::size_t>(n);
  }
  return result;
}

int File::size(std::uint64_t& out) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    return errno;
  }
  out = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

int File::identity(FileIdentity& out) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    return errno;
  }
  out = identityFrom(st);
  return 0;
}

int File::linkCount(std::uint64_t& out) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    return errno;
  }
  out = static_cast<std::uint64_t>(st.st_nlink);
  return 0;
}

int File::permissions(Permissions& out) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    return errno;
  }
  out.bits = static_cast<std::uint32_t>(st.st_mode) & 0777u;
  return 0;
}

int File::setPermissions(Permissions permissions) {
  return errnoUnless(::fchmod(fd_, static_cast<mode_t>(permissions.bits & 0777u)) == 0);
}

int File::setHidden(bool) {
  return 0;
}

int File::tryLock() {
  return errnoUnless(::flock(fd_, LOCK_EX | LOCK_NB) == 0);
}

int File::stamp(FileStamp& out) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    return errno;
  }
  out = stampFrom(st);
  return 0;
}

int File::takeOwnershipOf(const Folder& folder, const std::string& name) {
  struct stat old {};
  struct stat now {};
  if (::fstatat(folder.fd_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
      ::fstat(fd_, &now) != 0) {
    return errno;
  }
  mode_t mode = old.st_mode & 07777;
  if (old.st_uid != now.st_uid || old.st_gid != now.st_gid) {
    // Refused unless allowed (root, or the owner's own file and a group it
    // belongs to): the owner, then the group alone.
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
      mode &= ~static_cast<mode_t>(S_ISUID);
      if (old.st_gid != now.st_gid && ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
        mode &= ~static_cast<mode_t>(S_ISGID);
      }
    }
    // A change of owner clears the set-ID bits: the mode is read again.
    if (::fstat(fd_, &now) != 0) {
      return errno;
    }
  }
  if ((now.st_mode & 07777) == mode) {
    return 0;
  }
  return errnoUnless(::fchmod(fd_, mode) == 0);
}

// A file open here never stops a rename over its name: `heldAtTo` stays open
// on the replaced file.
int File::renameReplacing(const Folder& folder, const std::string& from, const std::string& to,
                          File* /*heldAtTo*/) {
  return folder.renameReplacing(from, to);
}

int File::sync() {
  if (const int rc = refusal(FileCall::kSync); rc != 0) {
    return rc;
  }
  return errnoUnless(::fsync(fd_) == 0);
}

int File::reserve(std::uint64_t length) {
  int rc = refusal(FileCall::kReserve);
  if (rc != 0) {
    return rc;
  }
  do {
    rc = errnoUnless(::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0);
  } while (rc == EINTR);
  return rc;
}

const char kPathSeparator = '/';

std::size_t lastPartStart(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

int removeFile(const std::string& path) {
  return errnoUnless(::unlink(path.c_str()) == 0);
}

int regularFileSize(const std::string& path, std::uint64_t& out) {
  // The file is only looked at, so it stays non-blocking until it closes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  struct stat st {};
  const int rc = statusIfRegular(fd, st);
  ::close(fd);
  if (rc == 0) {
    out = static_cast<std::uint64_t>(st.st_size);
  }
  return rc;
}

int identityOf(const std::string& path, FileIdentity& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return errno;
  }
  out = identityFrom(st);
  return 0;
}

int stampOf(const std::string& path, FileStamp& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return errno;
  }
  out = stampFrom(st);
  return 0;
}

int linkTarget(const std::string& path, std::string& out) {
  // As many links as the kernel itself follows before it gives up.
  constexpr int kMostLinks = 40;
  std::string current = path;
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) {
      if (errno == EINVAL || errno == ENOENT) {
        out = std::move(current);  // not a link, or nothing there yet
        return 0;
      }
      return errno;
    }
    if (static_cast<std::size_t>(n) >= target.size()) {
      return ENAMETOOLONG;
    }
    target.resize(static_cast<std::size_t>(n));
    if (target.front() != '/') {
      // A relative link points from the folder that holds it.
      const std::size_t slash = current.find_last_of('/');
      if (slash != std::string::npos) {
        target = current.substr(0, slash + 1) + target;
      }
    }
    current = std::move(target);
  }
  return ELOOP;
}

namespace {

int descriptorOf(StandardStream stream) {
  return stream == StandardStream::kError ? STDERR_FILENO : STDOUT_FILENO;
}

}  // namespace

bool isTerminal(StandardStream stream) {
  return ::isatty(descriptorOf(stream)) == 1;
}

int writeToTerminal(StandardStream stream, std::string_view utf8) {
  return writeBytes(stream, utf8);
}

int writeBytes(StandardStream stream, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptorOf(stream), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return written < 0 ? errno : EIO;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

unsigned usableProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) {
      return static_cast<unsigned>(count);
    }
  }
  // The mask does not fit the set on a machine of more than 1024 processors.
  return std::max(std::thread::hardware_concurrency(), 1u);
}

std::size_t openFileLimit() {
  static const std::size_t limit = [] {
    struct rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) {
      return std::size_t{1024};
    }
    if (files.rlim_cur < files.rlim_max) {
      struct rlimit raised = files;
      raised.rlim_cur = files.rlim_max;
      if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
        files = raised;
      }
    }
    return files.rlim_cur == RLIM_INFINITY ? std::size_t{1} << 20
                                           : static_cast<std::size_t>(files.rlim_cur);
  }();
  return limit;
}

int absolutePath(const std::string& path, std::string& out) {
  if (path.starts_with('/')) {
    out = path;
    return 0;
  }
  std::string folder(PATH_MAX, '\0');
  if (::getcwd(folder.data(), folder.size()) == nullptr) {
    return errno;
  }
  folder.resize(folder.find('\0'));
  if (folder.back() != '/') {
    folder += '/';
  }
  out = folder + path;
  return 0;
}

}  // namespace lundrove::system
