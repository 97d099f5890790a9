/*
 * Collects bytes in a growing buffer, with the wider writes built on u8, and saves finished
 * buffers to disk.
 */
#include "tools/artgen/byte_writer.h"

#include <fstream>

namespace lundrove::artgen {

void ByteWriter::u16(std::uint16_t v) {
  u8(static_cast<std::uint8_t>(v & 0xFFu));
  u8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u32(std::uint32_t v) {
  u16(static_cast<std::uint16_t>(v & 0xFFFFu));
  u16(static_cast<std::uint16_t>(v >> 16));
}

void ByteWriter::u32BigEndian(std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    u8(static_cast<std::uint8_t>((v >> shift) & 0xFFu));
  }
}

void ByteWriter::append(std::span<const std::uint8_t> data) {
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

// start must not lie past the current size, and alignment must not be zero. Nothing is added when
// the length already fits.
void ByteWriter::padTo(std::size_t alignment, std::size_t start) {
  while ((bytes_.size() - start) % alignment != 0) {
    u8(0);
  }
}

// Overwrites four existing bytes, low byte first, without growing the buffer, so offset + 4 must
// not exceed the size.
void ByteWriter::patchU32(std::size_t offset, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes_[offset + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFFu);
  }
}

bool writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the stream, so a late write error still shows in the result, as does a failed
  // open.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace lundrove::artgen
