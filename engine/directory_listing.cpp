// Reading an archive's directory without an entry table.
#include "engine/directory_listing.h"

#include <algorithm>
#include <optional>
#include <string>

#include "system/file.h"
#include "system/win1252.h"

namespace lundrove::engine {
namespace {

Status failure(FailureKind kind, std::string_view path, int osError = 0) {
  return Status(Failure{kind, std::string(path), -1, osError});
}

}  // namespace

Status readDirectoryListing(std::string_view path, DirectoryListing& out) {
  const std::optional<std::string> native = system::nativePath(path);
  if (!native) {
    return failure(FailureKind::kNameNotRepresentable, path);
  }
  system::File file;
  if (const int rc = file.openRead(*native); rc != 0) {
    return failure(FailureKind::kCannotOpen, path, rc);
  }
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
  std::vector<std::byte> directory(inside);
  const system::IoResult read =
      file.readAt(static_cast<std::uint64_t>(std::max(listing.header.dirOffset, 0)), directory);
  if (read.osError != 0) {
    return failure(FailureKind::kReadFailed, path, read.osError);
  }
  listing.records.resize(read.bytes / kDirEntrySize);
  for (std::size_t i = 0; i < listing.records.size(); ++i) {
    listing.records[i] = decodeDirEntry(std::span<const std::byte, kDirEntrySize>(
        directory.data() + i * kDirEntrySize, kDirEntrySize));
  }
  out = std::move(listing);
  return {};
}

}  // namespace lundrove::engine
