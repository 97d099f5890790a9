#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lundrove::engine {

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

  [[nodiscard]] int openRead(const std::string& path);
  // Creates a new file for reading and writing; fails when anything, a link
  // included, already stands at `path`.
  [[nodiscard]] int createExclusive(const std::string& path);

  // Creates a file with no name in `folder` (empty: the current folder), for
  // reading and writing; it vanishes when closed unless linkAs() names it.
  // EOPNOTSUPP or EISDIR when the file system cannot make such files.
  [[nodiscard]] int createUnnamedIn(const std::string& folder);
  // Gives the unnamed file the name `path`; EEXIST when anything, a link
  // included, stands there.
  [[nodiscard]] int linkAs(const std::string& path);

  [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
  void close();

  // Reads up to buffer.size() bytes at `offset`, fewer only at the end of the
  // file or on an error.
  [[nodiscard]] IoResult readAt(std::uint64_t offset, std::span<std::byte> buffer) const;
  // Writes every byte at the current position.
  [[nodiscard]] int writeAll(std::span<const std::byte> bytes);
  [[nodiscard]] int size(std::uint64_t& out) const;
  [[nodiscard]] int identity(FileIdentity& out) const;
  // Flushes the file's data and metadata to the disk.
  [[nodiscard]] int sync();
  [[nodiscard]] int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
};

// Path operations. Each returns 0 or the errno value of the failure.
[[nodiscard]] int renameReplacing(const std::string& from, const std::string& to);
[[nodiscard]] int removeFile(const std::string& path);
// Whether `path` names a regular file, links followed: EISDIR for a folder,
// EINVAL for anything else (a pipe, a device). Check before opening: a folder
// has no bytes and opening a pipe would wait for a writer.
[[nodiscard]] int checkRegularFile(const std::string& path);
// The identity of the file at `path`, following links.
[[nodiscard]] int identityOf(const std::string& path, FileIdentity& out);
// Gives the file at `from` the second name `to`; EEXIST when anything, a link
// included, stands at `to`. Links are not followed.
[[nodiscard]] int linkPath(const std::string& from, const std::string& to);
// Makes a completed rename in `folder` durable.
[[nodiscard]] int syncFolder(const std::string& folder);

}  // namespace lundrove::engine
