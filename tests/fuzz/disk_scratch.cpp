// A scratch space on the real file system.
#include "tests/fuzz/disk_scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace lundrove::fuzz {
namespace {

namespace fs = std::filesystem;

ScratchSpace::Kind kindOf(const fs::directory_entry& item) {
  std::error_code ec;
  // symlink_status() looks at the entry itself, so a link to a file counts as kOther. A failed
  // query matches neither test and ends up as kOther too.
  const fs::file_status status = item.symlink_status(ec);
  if (fs::is_regular_file(status)) {
    return ScratchSpace::Kind::kFile;
  }
  return fs::is_directory(status) ? ScratchSpace::Kind::kFolder : ScratchSpace::Kind::kOther;
}

}  // namespace

DiskScratch::DiskScratch(std::string root) : root_(std::move(root)) {
  std::error_code ec;
  fs::create_directories(workFolder(), ec);
}

bool DiskScratch::writeFile(const std::string& path, std::span<const std::byte> bytes) {
  // O_EXCL refuses a path that already exists, a link included, so no earlier file is overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && done == bytes.size();
}

bool DiskScratch::makeFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0755) == 0;
}

std::optional<std::span<const std::byte>> DiskScratch::readFile(const std::string& path) {
  // O_NOFOLLOW makes a link at the end of the path fail to open, and O_NONBLOCK keeps a pipe
  // without a writer from stalling the open before fstat() can rule it out.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat st {};
  std::optional<std::span<const std::byte>> bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    read_.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < read_.size()) {
      const ssize_t n =
          ::pread(fd, read_.data() + done, read_.size() - done, static_cast<off_t>(done));
      if (n <= 0) {
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    // Only the bytes read are handed out, so a file that ends early gives a shorter span. The span
    // points into read_, and the next readFile() overwrites it.
    bytes = std::span<const std::byte>(read_).first(done);
  }
  ::close(fd);
  return bytes;
}

void DiskScratch::walk(const std::function<void(std::string_view, Kind)>& visit) {
  std::error_code ec;
  const fs::path root(root_);
  // increment(ec) reports errors through ec, where the ++ of a range-based loop would throw. Links
  // to folders are not entered by default.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    visit(it->path().lexically_relative(root).generic_string(), kindOf(*it));
  }
}

void DiskScratch::empty() {
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(root_, ec)) {
    // Each removal has its own error code, so one entry that cannot be removed does not end the
    // loop.
    std::error_code ignored;
    fs::remove_all(item.path(), ignored);
  }
  fs::create_directories(workFolder(), ec);
}

}  // namespace lundrove::fuzz
