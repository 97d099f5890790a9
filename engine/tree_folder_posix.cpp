// POSIX implementation of folders walked by descriptor.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/tree_folder.h"

namespace lundrove::engine {
namespace {

constexpr unsigned kRenameNoReplace = 1;  // RENAME_NOREPLACE

// Reads errno straight after the call whose return value it is handed, so no other call may come
// in between.
int result(int rc) {
  return rc != 0 ? errno : 0;
}

}  // namespace

TreeFolder::~TreeFolder() {
  close();
}

TreeFolder::TreeFolder(TreeFolder&& other) noexcept : fd_(other.fd_) {
  // The source gives up its descriptor, so only one object ever closes it.
  other.fd_ = -1;
}

TreeFolder& TreeFolder::operator=(TreeFolder&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void TreeFolder::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

int TreeFolder::open(const std::string& path) {
  close();
  fd_ = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd_ < 0 ? errno : 0;
}

int TreeFolder::openChild(const TreeFolder& parent, const std::string& name) {
  // The folder held before is released first, so after a failure this object is closed rather than
  // still on its old folder.
  close();
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  fd_ = ::openat(parent.fd_, name.c_str(), kFlags);
  if (fd_ < 0 && errno == ENOENT) {
    // EEXIST is no failure here: something took the name between the two opens. The second open
    // decides what it is, and O_NOFOLLOW with O_DIRECTORY still refuses a link or a file.
    if (::mkdirat(parent.fd_, name.c_str(), 0777) != 0 && errno != EEXIST) {
      return errno;
    }
    fd_ = ::openat(parent.fd_, name.c_str(), kFlags);
  }
  return fd_ < 0 ? errno : 0;
}

int TreeFolder::lookUp(const std::string& name, FolderEntry& out) const {
  struct stat st {};
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // A missing name is an answer, not an error: `out` is reset to kNothing. On other errors `out`
    // keeps its old content.
    if (errno == ENOENT) {
      out = FolderEntry{};
      return 0;
    }
    return errno;
  }
  out.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  // Since the link itself is examined, a symbolic link comes out as kOther even when it points to
  // a file or folder.
  out.type = S_ISREG(st.st_mode)   ? EntryType::kFile
             : S_ISDIR(st.st_mode) ? EntryType::kFolder
                                   : EntryType::kOther;
  return 0;
}

int TreeFolder::createUnnamed(File& out) const {
  const int fd = ::openat(fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    return errno;
  }
  out.adopt(fd);
  return 0;
}

int TreeFolder::createExclusive(const std::string& name, File& out) const {
  const int fd =
      ::openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    return errno;
  }
  out.adopt(fd);
  return 0;
}

int TreeFolder::linkUnnamed(const File& file, const std::string& name) const {
  // The descriptor's entry under /proc names the open file itself; linking it
  // needs no privilege, unlike AT_EMPTY_PATH.
  const std::string self = "/proc/self/fd/" + std::to_string(file.descriptor());
  // AT_SYMLINK_FOLLOW makes linkat go through the /proc entry to the open file; without it the
  // entry itself would be the thing linked.
  return result(::linkat(AT_FDCWD, self.c_str(), fd_, name.c_str(), AT_SYMLINK_FOLLOW));
}

int TreeFolder::linkName(const std::string& from, const std::string& to) const {
  // With flags 0, a symbolic link at `from` gets the second name itself, not its target.
  return result(::linkat(fd_, from.c_str(), fd_, to.c_str(), 0));
}

int TreeFolder::renameNoReplace(const std::string& from, const std::string& to) const {
  // syscall() returns -1 and sets errno on failure, as the wrappers do, so result() fits here too.
  return result(static_cast<int>(
      ::syscall(SYS_renameat2, fd_, from.c_str(), fd_, to.c_str(), kRenameNoReplace)));
}

int TreeFolder::renameReplacing(const std::string& from, const std::string& to) const {
  return result(::renameat(fd_, from.c_str(), fd_, to.c_str()));
}

int TreeFolder::remove(const std::string& name) const {
  // Flags 0 leave out AT_REMOVEDIR: files and links are removed, a folder is refused.
  return result(::unlinkat(fd_, name.c_str(), 0));
}

}  // namespace lundrove::engine
