// POSIX implementation of the file layer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "engine/file.h"

namespace lundrove::engine {

File::~File() {
  close();
}

// The moved-from object is left at -1, so exactly one object owns the descriptor and closes it.
File::File(File&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close the descriptor and then store -1, losing the file.
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int File::openRead(const std::string& path) {
  // The file held before is closed even when the new open fails; a failure leaves -1, so isOpen()
  // is then false.
  close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ < 0 ? errno : 0;
}

int File::createExclusive(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return fd_ < 0 ? errno : 0;
}

int File::createUnnamedIn(const std::string& folder) {
  close();
  // O_TMPFILE needs a writable mode, and O_EXCL must stay out of the flags: with it the file could
  // never be linked to a name, and linkAs() would fail.
  fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  return fd_ < 0 ? errno : 0;
}

int File::linkAs(const std::string& path) {
  // The descriptor's entry under /proc names the open file itself; linking it
  // needs no privilege, unlike AT_EMPTY_PATH.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  // The /proc entry is itself a symbolic link, so AT_SYMLINK_FOLLOW is what makes linkat reach the
  // open file and not the link.
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0 ? errno
                                                                                          : 0;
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
    // pread leaves the file position alone, so reads do not disturb where writeAll() goes on. With
    // 10 bytes in the file, offset 4 and a buffer of 8, the first call gives 6, the next asks for
    // 2 at offset 10 and gets 0, and the result is 6 bytes with osError 0.
    const ssize_t n = ::pread(fd_, buffer.data() + result.bytes, buffer.size() - result.bytes,
                              static_cast<off_t>(offset + result.bytes));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      // Bytes read before the error stay counted in the result.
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
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      // Part of the bytes may already be in the file and the position moved, so calling again with
      // the same span would write that part twice.
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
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
  out = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return 0;
}

int File::sync() {
  return ::fsync(fd_) != 0 ? errno : 0;
}

int renameReplacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) != 0 ? errno : 0;
}

int removeFile(const std::string& path) {
  // unlink removes a symbolic link itself, not the file it leads to.
  return ::unlink(path.c_str()) != 0 ? errno : 0;
}

int checkRegularFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return errno;
  }
  if (S_ISREG(st.st_mode)) {
    return 0;
  }
  return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

int identityOf(const std::string& path, FileIdentity& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return errno;
  }
  out = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return 0;
}

int linkPath(const std::string& from, const std::string& to) {
  return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0 ? errno : 0;
}

int syncFolder(const std::string& folder) {
  // O_DIRECTORY turns a path that is no folder into ENOTDIR.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  // errno is taken before the close below, which could overwrite it.
  const int rc = ::fsync(fd) != 0 ? errno : 0;
  ::close(fd);
  return rc;
}

}  // namespace lundrove::engine
