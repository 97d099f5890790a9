#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lundrove::platform::res {

// Reads little-endian values from a byte span and never past its end: every
// read reports whether the bytes were there, and a failed read leaves the
// position unchanged.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

  [[nodiscard]] bool u8(std::uint8_t& out);
  [[nodiscard]] bool u16(std::uint16_t& out);
  [[nodiscard]] bool i16(std::int16_t& out);
  [[nodiscard]] bool u32(std::uint32_t& out);
  [[nodiscard]] bool i32(std::int32_t& out);
  [[nodiscard]] bool skip(std::size_t count);
  [[nodiscard]] bool take(std::size_t count, std::span<const std::byte>& out);
  // Moves to the next multiple of `alignment` counted from the span's start.
  [[nodiscard]] bool align(std::size_t alignment);
  // A UTF-16 text ending with a 0 unit (not stored in `out`).
  [[nodiscard]] bool text(std::u16string& out);

  [[nodiscard]] std::size_t offset() const { return offset_; }
  [[nodiscard]] std::size_t remaining() const { return bytes_.size() - offset_; }

 private:
  std::span<const std::byte> bytes_;
  std::size_t offset_ = 0;
};

}  // namespace lundrove::platform::res
