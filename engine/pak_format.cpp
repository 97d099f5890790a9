// Byte layout of the archive header and directory records.
#include "engine/pak_format.h"

#include <algorithm>
#include <cstring>

namespace lundrove::engine {
namespace {

// Needs four bytes from `at` on. Widening each byte to unsigned before shifting keeps a top byte
// of 0x80 or more out of signed arithmetic; 00 01 00 00 gives 256 on any host.
std::int32_t readInt32(std::span<const std::byte> bytes, std::size_t at) {
  const std::uint32_t value = std::to_integer<std::uint32_t>(bytes[at]) |
                              (std::to_integer<std::uint32_t>(bytes[at + 1]) << 8) |
                              (std::to_integer<std::uint32_t>(bytes[at + 2]) << 16) |
                              (std::to_integer<std::uint32_t>(bytes[at + 3]) << 24);
  return static_cast<std::int32_t>(value);
}

void writeInt32(std::span<std::byte> bytes, std::size_t at, std::int32_t signedValue) {
  // Shifts work on the unsigned bit pattern, so negative values survive the round trip: -1 is
  // stored as FF FF FF FF.
  const auto value = static_cast<std::uint32_t>(signedValue);
  bytes[at] = static_cast<std::byte>(value & 0xFFu);
  bytes[at + 1] = static_cast<std::byte>((value >> 8) & 0xFFu);
  bytes[at + 2] = static_cast<std::byte>((value >> 16) & 0xFFu);
  bytes[at + 3] = static_cast<std::byte>((value >> 24) & 0xFFu);
}

}  // namespace

std::string_view entryName(const PakDirEntry& e) {
  const auto end = std::find(e.name.begin(), e.name.end(), '\0');
  // The view points into `e`, so the entry must outlive it.
  return {e.name.data(), static_cast<std::size_t>(end - e.name.begin())};
}

bool hasPakMagic(const std::array<char, 4>& magic) {
  return magic == kPakMagic;
}

PakHeader decodeHeader(const HeaderBytes& bytes) {
  PakHeader header;
  for (std::size_t i = 0; i < header.magic.size(); ++i) {
    header.magic[i] = static_cast<char>(bytes[i]);
  }
  // Neither the magic nor the ranges are checked here; a negative offset or length is returned as
  // stored.
  header.dirOffset = readInt32(bytes, kHeaderDirOffsetAt);
  header.dirLength = readInt32(bytes, kHeaderDirLengthAt);
  return header;
}

HeaderBytes encodeHeader(const PakHeader& header) {
  HeaderBytes bytes{};
  for (std::size_t i = 0; i < header.magic.size(); ++i) {
    bytes[i] = static_cast<std::byte>(header.magic[i]);
  }
  writeInt32(bytes, kHeaderDirOffsetAt, header.dirOffset);
  writeInt32(bytes, kHeaderDirLengthAt, header.dirLength);
  return bytes;
}

PakDirEntry decodeDirEntry(std::span<const std::byte, kDirEntrySize> bytes) {
  PakDirEntry entry;
  // Copies the whole field, including whatever follows the first NUL, so decoding and encoding
  // again reproduces the record exactly.
  std::memcpy(entry.name.data(), bytes.data(), kNameSize);
  entry.filePos = readInt32(bytes, kEntryFilePosAt);
  entry.fileLen = readInt32(bytes, kEntryFileLenAt);
  return entry;
}

DirEntryBytes encodeDirEntry(const PakDirEntry& entry) {
  DirEntryBytes bytes{};
  // The name fills bytes 0 to 55 and the two integers 56 to 63, leaving no gap in the record.
  std::memcpy(bytes.data(), entry.name.data(), kNameSize);
  writeInt32(bytes, kEntryFilePosAt, entry.filePos);
  writeInt32(bytes, kEntryFileLenAt, entry.fileLen);
  return bytes;
}

std::uint32_t recordCount(std::int32_t dirLength) {
  // Both operands are unsigned, so a negative length yields a huge count instead of a negative
  // one: 200 gives 3, -64 gives 67108863.
  return static_cast<std::uint32_t>(dirLength) / static_cast<std::uint32_t>(kDirEntrySize);
}

}  // namespace lundrove::engine
