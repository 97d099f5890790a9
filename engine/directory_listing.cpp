// Reading an archive's directory without an entry table.
#include "engine/directory_listing.h"

#include <algorithm>
#include <optional>
#include <string>

#include "system/file.h"
#include "system/system_path.h"

namespace lundrove::engine {
namespace {

// Records read and decoded at a time.
constexpr std::size_t kListingBlockRecords = 16384;

// Row -1 says the failure concerns the archive as a whole, not one record.
Status failure(FailureKind kind, std::string_view path, int osError = 0) {
  return Status(Failure{kind, std::string(path), -1, osError});
}

}  // namespace

Status readDirectoryListing(std::string_view path, DirectoryListing& out) {
  const std::optional<std::string> native = system::systemPath(path);
  if (!native) {
    return failure(FailureKind::kNameNotRepresentable, path);
  }
  system::File file;
  if (const int rc = file.openRead(*native); rc != 0) {
    return failure(FailureKind::kCannotOpen, path, rc);
  }
  return readDirectoryListing(file, path, out);
}

Status readDirectoryListing(const system::File& file, std::string_view path,
                            DirectoryListing& out) {
  HeaderBytes headerBytes{};  // a short file leaves the missing bytes zero
  const system::IoResult head = file.readAt(0, headerBytes);
  if (head.osError != 0) {
    return failure(FailureKind::kReadFailed, path, head.osError);
  }
  DirectoryListing listing;
  listing.header = decodeHeader(headerBytes);
  if (head.bytes < kPakMagic.size() || !hasPakMagic(listing.header.magic)) {
    return failure(FailureKind::kNotAnArchive, path);
  }
  if (const int rc = file.size(listing.fileSize); rc != 0) {
    return failure(FailureKind::kReadFailed, path, rc);
  }
  listing.announced = recordCount(listing.header.dirLength);
  std::size_t inside = 0;
  if (listing.header.dirOffset >= 0 &&
      static_cast<std::uint64_t>(listing.header.dirOffset) < listing.fileSize) {
    const auto offset = static_cast<std::uint64_t>(listing.header.dirOffset);
    inside = static_cast<std::size_t>(std::min<std::uint64_t>(
        std::uint64_t{listing.announced} * kDirEntrySize, listing.fileSize - offset));
  }
  // Read a block of records at a time and decoded as it comes: the records
  // are held once, not also as the bytes they were read from.
  const auto start = static_cast<std::uint64_t>(std::max(listing.header.dirOffset, 0));
  listing.records.reserve(inside / kDirEntrySize);
  std::vector<std::byte> block(std::min(inside, kListingBlockRecords * kDirEntrySize));
  for (std::size_t done = 0; done + kDirEntrySize <= inside;) {
    const std::size_t wanted = std::min(block.size(), inside - done);
    const system::IoResult read =
        file.readAt(start + done, std::span<std::byte>(block.data(), wanted));
    if (read.osError != 0) {
      return failure(FailureKind::kReadFailed, path, read.osError);
    }
    const std::size_t whole = read.bytes / kDirEntrySize;
    for (std::size_t i = 0; i < whole; ++i) {
      listing.records.push_back(decodeDirEntry(std::span<const std::byte, kDirEntrySize>(
          block.data() + i * kDirEntrySize, kDirEntrySize)));
    }
    if (read.bytes < wanted) {
      break;  // the file ended sooner than its size said
    }
    done += wanted;
  }
  out = std::move(listing);
  return {};
}

}  // namespace lundrove::engine
