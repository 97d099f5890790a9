// Reading the bytes of an archive's records beside its listing.
#include "cli/entry_reading.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "cli/messages.h"
#include "cli/names.h"
#include "engine/archive_reader.h"

namespace lundrove::cli {
namespace {

// Reads the bytes of an archive's records in pieces of at most 1 MiB and spreads numbered jobs
// over threads. An archive is opened against its listing first, which yields the size that record
// ranges are checked against. The piecewise reader does not check the range itself, so whoever
// calls it directly must do so before, as the digest does. Its buffer belongs to the caller, so
// jobs running at the same time each need their own.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;
// More threads than this only wait for the disk or the memory.
constexpr unsigned kMostThreads = 8;

}  // namespace

std::optional<ArchiveFile> openArchiveFile(Console& console, const std::string& userPath,
                                           const engine::DirectoryListing& listing) {
  ArchiveFile archive;
  if (const int rc = archive.file.openRead(userPath, archive.identity); rc != 0) {
    complain(console, displayPath(userPath) + ": cannot open: " + systemReason(rc));
    return std::nullopt;
  }
  if (const int rc = archive.file.size(archive.size); rc != 0) {
    complain(console, displayPath(userPath) + ": cannot read: " + systemReason(rc));
    return std::nullopt;
  }
  if (archive.size != listing.fileSize) {
    complain(console, displayPath(userPath) + ": changed while being read");
    return std::nullopt;
  }
  return archive;
}

bool recordInside(const engine::PakDirEntry& entry, std::uint64_t fileSize) {
  return engine::rowDataInside(entry, fileSize);
}

int readRecord(const system::File& file, const engine::PakDirEntry& entry, std::string& buffer,
               const std::function<bool(std::span<const std::byte>)>& take) {
  // A buffer passed again keeps its memory, so many records cost one allocation.
  buffer.resize(kPieceSize);
  auto offset = static_cast<std::uint64_t>(entry.filePos);
  std::uint64_t left = static_cast<std::uint32_t>(entry.fileLen);
  while (left > 0) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, kPieceSize));
    const system::IoResult read =
        file.readAt(offset, std::as_writable_bytes(std::span(buffer.data(), wanted)));
    if (read.bytes < wanted) {
      // A short read without a system error becomes EIO, because 0 would read as success.
      return read.osError != 0 ? read.osError : EIO;
    }
    if (!take(std::as_bytes(std::span(buffer.data(), wanted)))) {
      // Stopping early is also 0: a caller whose `take` returns false must remember that itself.
      return 0;
    }
    offset += wanted;
    left -= wanted;
  }
  return 0;
}

std::optional<Sha256::Digest> recordDigest(const ArchiveFile& archive,
                                           const engine::PakDirEntry& entry) {
  if (!recordInside(entry, archive.size)) {
    return std::nullopt;
  }
  Sha256 sha;
  std::string buffer;
  const int rc = readRecord(archive.file, entry, buffer, [&](std::span<const std::byte> bytes) {
    sha.update(bytes);
    // Never stops early, so a result of 0 below means that the whole record was hashed.
    return true;
  });
  if (rc != 0) {
    return std::nullopt;
  }
  return sha.finish();
}

void runInParallel(std::size_t count, const std::function<void(std::size_t)>& job) {
  // With 16 usable processors, 3 jobs get 3 threads and 100 jobs get 8; 0 jobs give 0 threads and
  // fall into the plain loop, which does nothing.
  const unsigned threads = static_cast<unsigned>(
      std::min<std::size_t>({count, system::usableProcessorCount(), kMostThreads}));
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      job(i);
    }
    return;
  }
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // The atomic increment gives each index to one thread only, in no fixed order of completion.
    for (std::size_t i = next++; i < count; i = next++) {
      job(i);
    }
  };
  std::vector<std::thread> helpers;
  // Starts at 1 because the calling thread works too.
  for (unsigned t = 1; t < threads; ++t) {
    helpers.emplace_back(work);
  }
  work();
  // The helpers use this function's locals by reference, so they must end before it returns.
  for (std::thread& helper : helpers) {
    helper.join();
  }
}

}  // namespace lundrove::cli
