#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "cli/console.h"
#include "cli/sha256.h"
#include "engine/directory_listing.h"
#include "system/file.h"

namespace lundrove::cli {

// An archive open for reading the bytes of the records of its listing.
struct ArchiveFile {
  system::File file;
  system::FileIdentity identity;
  std::uint64_t size = 0;
};

// Opens the archive at `userPath` (UTF-8) whose listing was read; nullopt
// after a message when it cannot be, or when it is no longer the size the
// listing found (changed meanwhile).
[[nodiscard]] std::optional<ArchiveFile> openArchiveFile(Console& console,
                                                         const std::string& userPath,
                                                         const engine::DirectoryListing& listing);

// Whether the record's bytes lie inside the file, so that they may be read.
[[nodiscard]] bool recordInside(const engine::PakDirEntry& entry, std::uint64_t fileSize);

// Reads the record's bytes (which must lie inside the file) in large pieces
// into `buffer`, handing each to `take` until it returns false. Returns 0,
// the errno value of a failed read, or EIO when the file ends early.
[[nodiscard]] int readRecord(const system::File& file, const engine::PakDirEntry& entry,
                             std::string& buffer,
                             const std::function<bool(std::span<const std::byte>)>& take);

// The SHA-256 of the record's bytes; nullopt when they cannot all be read.
[[nodiscard]] std::optional<Sha256::Digest> recordDigest(const ArchiveFile& archive,
                                                         const engine::PakDirEntry& entry);

// Runs job(0) ... job(count - 1) over a few threads; each job index once.
void runInParallel(std::size_t count, const std::function<void(std::size_t)>& job);

}  // namespace lundrove::cli
