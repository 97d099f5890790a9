#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/res/resource_file.h"

namespace lundrove::platform::res::testing {

// The .res file compiled from the project's resource script.
inline const std::vector<std::byte>& compiledResBytes() {
  static const std::vector<std::byte> bytes = [] {
    std::ifstream in(LUNDROVE_RES_FILE, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    std::vector<std::byte> out(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
      out[i] = static_cast<std::byte>(raw[i]);
    }
    return out;
  }();
  return bytes;
}

// Windows-1252 text of the Latin-1 range (all the program's texts) as UTF-16.
inline std::u16string utf16(std::string_view cp1252) {
  std::u16string out;
  for (char c : cp1252) {
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  }
  return out;
}

// Little-endian bytes for hand-made fixtures.
class Bytes {
 public:
  Bytes& u8(unsigned v) {
    data_.push_back(static_cast<std::byte>(v & 0xFFu));
    return *this;
  }
  Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
  Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFFu).u16(v >> 16); }
  Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  Bytes& text(std::u16string_view s) {
    for (char16_t c : s) {
      u16(c);
    }
    return u16(0);
  }
  Bytes& raw(const std::vector<std::byte>& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes& align(std::size_t n) {
    while (data_.size() % n != 0) {
      u8(0);
    }
    return *this;
  }
  [[nodiscard]] std::size_t size() const { return data_.size(); }
  [[nodiscard]] const std::vector<std::byte>& bytes() const { return data_; }

 private:
  std::vector<std::byte> data_;
};

// One .res entry; `type` and `name` are numbers unless a name text is given.
inline void appendResEntry(Bytes& out, std::uint16_t type, std::uint16_t number,
                           const std::vector<std::byte>& data, std::u16string_view name = {}) {
  Bytes header;
  header.u16(0xFFFF).u16(type);
  if (name.empty()) {
    header.u16(0xFFFF).u16(number);
  } else {
    header.text(name);
  }
  header.align(4).u32(0).u16(0x30).u16(0).u32(0).u32(0);
  out.u32(static_cast<std::uint32_t>(data.size()))
      .u32(static_cast<std::uint32_t>(8 + header.size()))
      .raw(header.bytes())
      .raw(data)
      .align(4);
}

// The empty entry that opens every .res file.
inline Bytes resFileStart() {
  Bytes out;
  appendResEntry(out, 0, 0, {});
  return out;
}

}  // namespace lundrove::platform::res::testing
