#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lundrove::cli {

// SHA-256 of a run of bytes fed in pieces of any size.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  void update(std::span<const std::byte> bytes);
  // The digest of everything fed; the object is done with afterwards.
  [[nodiscard]] Digest finish();

  // The digest as 64 lowercase hexadecimal digits, as sha256sum prints it.
  [[nodiscard]] static std::string hex(const Digest& digest);

 private:
  void compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> block_{};
  std::size_t blockUsed_ = 0;
  std::uint64_t length_ = 0;  // bytes fed
};

}  // namespace lundrove::cli
