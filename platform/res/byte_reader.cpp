/*
 * Each read checks the bytes left before touching the span and moves the shared offset only once
 * it has succeeded. The signed reads take their bits from the unsigned ones and align goes through
 * skip, so they inherit that check. A text takes many reads, so it has to restore the offset
 * itself.
 */
#include "platform/res/byte_reader.h"

namespace lundrove::platform::res {

bool ByteReader::u8(std::uint8_t& out) {
  if (remaining() < 1) {
    return false;
  }
  out = std::to_integer<std::uint8_t>(bytes_[offset_]);
  ++offset_;
  return true;
}

bool ByteReader::u16(std::uint16_t& out) {
  if (remaining() < 2) {
    return false;
  }
  // Low byte first: 0x34 then 0x12 gives 0x1234.
  out = static_cast<std::uint16_t>(std::to_integer<unsigned>(bytes_[offset_]) |
                                   (std::to_integer<unsigned>(bytes_[offset_ + 1]) << 8));
  offset_ += 2;
  return true;
}

bool ByteReader::i16(std::int16_t& out) {
  std::uint16_t raw = 0;
  if (!u16(raw)) {
    return false;
  }
  out = static_cast<std::int16_t>(raw);
  return true;
}

bool ByteReader::u32(std::uint32_t& out) {
  if (remaining() < 4) {
    return false;
  }
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= std::to_integer<std::uint32_t>(bytes_[offset_ + i]) << (8 * i);
  }
  out = value;
  offset_ += 4;
  return true;
}

bool ByteReader::i32(std::int32_t& out) {
  std::uint32_t raw = 0;
  if (!u32(raw)) {
    return false;
  }
  out = static_cast<std::int32_t>(raw);
  return true;
}

bool ByteReader::skip(std::size_t count) {
  if (remaining() < count) {
    return false;
  }
  offset_ += count;
  return true;
}

bool ByteReader::take(std::size_t count, std::span<const std::byte>& out) {
  if (remaining() < count) {
    return false;
  }
  // A view into the reader's bytes, not a copy: it is valid only as long as they are.
  out = bytes_.subspan(offset_, count);
  offset_ += count;
  return true;
}

bool ByteReader::align(std::size_t alignment) {
  // At offset 6 an alignment of 4 gives a pad of 2; at offset 8 the outer modulo turns 4 into 0.
  // The alignment must not be 0.
  const std::size_t pad = (alignment - offset_ % alignment) % alignment;
  return skip(pad);
}

bool ByteReader::text(std::u16string& out) {
  const std::size_t start = offset_;
  std::u16string value;
  std::uint16_t unit = 0;
  while (true) {
    if (!u16(unit)) {
      offset_ = start;
      return false;
    }
    if (unit == 0) {
      break;
    }
    value.push_back(static_cast<char16_t>(unit));
  }
  out = std::move(value);
  return true;
}

}  // namespace lundrove::platform::res
