#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lundrove::engine {

inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kDirEntrySize = 64;
inline constexpr std::size_t kNameSize = 56;
inline constexpr std::array<char, 4> kPakMagic = {'P', 'A', 'C', 'K'};

// Byte offsets inside the header and a directory record.
inline constexpr std::size_t kHeaderDirOffsetAt = 4;
inline constexpr std::size_t kHeaderDirLengthAt = 8;
inline constexpr std::size_t kEntryFilePosAt = 56;
inline constexpr std::size_t kEntryFileLenAt = 60;

// The archive's 12-byte header. On disk every integer is 32-bit little-endian
// whatever the host; decodeHeader/encodeHeader do the conversion.
struct PakHeader {
  std::array<char, 4> magic{};
  std::int32_t dirOffset = 0;
  std::int32_t dirLength = 0;
};

// One 64-byte directory record. The name is NUL-terminated when shorter than
// 56 bytes; a 56-byte name has no terminator.
struct PakDirEntry {
  std::array<char, kNameSize> name{};
  std::int32_t filePos = 0;
  std::int32_t fileLen = 0;
  friend bool operator==(const PakDirEntry&, const PakDirEntry&) = default;
};

using HeaderBytes = std::array<std::byte, kHeaderSize>;
using DirEntryBytes = std::array<std::byte, kDirEntrySize>;

// The record's name up to its first NUL, all 56 bytes when it has none; never
// reads past the name field.
[[nodiscard]] std::string_view entryName(const PakDirEntry& e);

// True when the first four bytes are "PACK", byte for byte.
[[nodiscard]] bool hasPakMagic(const std::array<char, 4>& magic);

// Conversions between the on-disk little-endian layout and the structures.
[[nodiscard]] PakHeader decodeHeader(const HeaderBytes& bytes);
[[nodiscard]] HeaderBytes encodeHeader(const PakHeader& header);
[[nodiscard]] PakDirEntry decodeDirEntry(std::span<const std::byte, kDirEntrySize> bytes);
[[nodiscard]] DirEntryBytes encodeDirEntry(const PakDirEntry& entry);

// Number of records of a directory of `dirLength` bytes: the length read as
// an unsigned 32-bit value divided by 64, remainder dropped.
[[nodiscard]] std::uint32_t recordCount(std::int32_t dirLength);

}  // namespace lundrove::engine
