#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace lundrove::artgen {

// Little-endian byte output for the file formats the generator writes.
class ByteWriter {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void u32BigEndian(std::uint32_t v);
  void append(std::span<const std::uint8_t> data);
  // Pads with zeros until the length counted from `start` is a multiple of
  // `alignment`.
  void padTo(std::size_t alignment, std::size_t start = 0);
  [[nodiscard]] std::size_t size() const { return bytes_.size(); }
  [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  void patchU32(std::size_t offset, std::uint32_t v);

 private:
  std::vector<std::uint8_t> bytes_;
};

// Writes the whole file; false when it could not be written.
[[nodiscard]] bool writeFile(const std::filesystem::path& path,
                             std::span<const std::uint8_t> bytes);

}  // namespace lundrove::artgen
