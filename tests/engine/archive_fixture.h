#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pak_format.h"

namespace lundrove::engine {

// The library's path for a UTF-8 file name: the file layer's names are
// UTF-8 on every system, never in a code page of the machine.
inline std::filesystem::path fsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The UTF-8 text of a library path.
inline std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// What opening a path through a regular file ("file/inside") gives: Windows
// says the path was not found.
#if defined(_WIN32)
inline constexpr int kThroughAFileError = ENOENT;
#else
inline constexpr int kThroughAFileError = ENOTDIR;
#endif

// A new folder under the system's temporary folder, named
// "lundrove-engine-" and six random letters, as mkdtemp gives: the tests
// that put the path in a 56-byte name need it short. Empty if none could be
// made.
inline std::string makeFreshFolder() {
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> letter('a', 'z');
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "lundrove-engine-";
    for (int i = 0; i < 6; ++i) {
      name += static_cast<char>(letter(generator));
    }
    if (std::filesystem::create_directory(base / name)) {
      return utf8Of(base / name);
    }
  }
  return {};
}

// A fresh temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() : path_(makeFreshFolder()) {}
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(fsPath(path_), ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string file(std::string_view name) const {
    return path_ + "/" + std::string(name);
  }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, const std::vector<std::byte>& bytes) {
  std::ofstream out(fsPath(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::byte> textBytes(std::string_view text) {
  std::vector<std::byte> bytes;
  for (const char c : text) {
    bytes.push_back(static_cast<std::byte>(c));
  }
  return bytes;
}

inline void appendInt32(std::vector<std::byte>& out, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::byte>((u >> shift) & 0xFFu));
  }
}

// A header and its fields, written byte by byte.
inline std::vector<std::byte> headerBytes(std::int32_t dirOffset, std::int32_t dirLength,
                                          std::string_view magic = "PACK") {
  std::vector<std::byte> out = textBytes(magic);
  appendInt32(out, dirOffset);
  appendInt32(out, dirLength);
  return out;
}

// One 64-byte record; `name` is cut or NUL-padded to 56 bytes.
inline std::vector<std::byte> recordBytes(std::string_view name, std::int32_t filePos,
                                          std::int32_t fileLen) {
  std::vector<std::byte> out(kNameSize, std::byte{0});
  for (std::size_t i = 0; i < name.size() && i < kNameSize; ++i) {
    out[i] = static_cast<std::byte>(name[i]);
  }
  appendInt32(out, filePos);
  appendInt32(out, fileLen);
  return out;
}

inline void append(std::vector<std::byte>& out, const std::vector<std::byte>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

}  // namespace lundrove::engine
