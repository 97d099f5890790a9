#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A reader of archive bytes of the tests' own, written from the file's layout
// alone and sharing nothing with the engine: what it reads is what any
// reader of the format reads.
namespace lundrove::engine {

// The name and bytes of each record, in directory order; nullopt when the
// bytes are not a whole archive (no "PACK", a header, directory or record
// that reaches past the end).
inline std::optional<std::vector<std::pair<std::string, std::vector<std::byte>>>> readEntries(
    const std::vector<std::byte>& file) {
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      value |= static_cast<std::uint32_t>(file[at + i]) << (8 * i);
    }
    return static_cast<std::int32_t>(value);
  };
  if (file.size() < 12 || static_cast<char>(file[0]) != 'P' || static_cast<char>(file[1]) != 'A' ||
      static_cast<char>(file[2]) != 'C' || static_cast<char>(file[3]) != 'K') {
    return std::nullopt;
  }
  const std::int64_t dirOffset = word(4);
  const std::int64_t dirLength = word(8);
  if (dirOffset < 0 || dirLength < 0 || dirLength % 64 != 0 ||
      dirOffset + dirLength > static_cast<std::int64_t>(file.size())) {
    return std::nullopt;
  }
  std::vector<std::pair<std::string, std::vector<std::byte>>> entries;
  for (std::int64_t at = dirOffset; at < dirOffset + dirLength; at += 64) {
    const auto record = static_cast<std::size_t>(at);
    std::string name;
    for (std::size_t i = 0; i < 56 && file[record + i] != std::byte{0}; ++i) {
      name += static_cast<char>(file[record + i]);
    }
    const std::int64_t pos = word(record + 56);
    const std::int64_t len = word(record + 60);
    if (pos < 0 || len < 0 || pos + len > static_cast<std::int64_t>(file.size())) {
      return std::nullopt;
    }
    entries.emplace_back(name,
                         std::vector<std::byte>(file.begin() + pos, file.begin() + pos + len));
  }
  return entries;
}

}  // namespace lundrove::engine
