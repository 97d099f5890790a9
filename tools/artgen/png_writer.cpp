#include "tools/artgen/png_writer.h"

#include <algorithm>
#include <array>
#include <span>

#include "tools/artgen/byte_writer.h"

namespace lundrove::artgen {
namespace {

std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    table[n] = c;
  }
  return table;
}

std::uint32_t crc32(std::span<const std::uint8_t> data) {
  static const std::array<std::uint32_t, 256> table = makeCrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t b : data) {
    c = table[(c ^ b) & 0xFFu] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::span<const std::uint8_t> data) {
  constexpr std::uint32_t kMod = 65521;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::uint8_t v : data) {
    a = (a + v) % kMod;
    b = (b + a) % kMod;
  }
  return (b << 16) | a;
}

void writeChunk(ByteWriter& out, const char (&type)[5], std::span<const std::uint8_t> data) {
  out.u32BigEndian(static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.append(typed);
  out.u32BigEndian(crc32(typed));
}

std::vector<std::uint8_t> storedZlib(std::span<const std::uint8_t> raw) {
  constexpr std::size_t kMaxBlock = 65535;
  ByteWriter out;
  out.u8(0x78);
  out.u8(0x01);
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(kMaxBlock, raw.size() - at);
    const bool last = at + length == raw.size();
    out.u8(last ? 1 : 0);
    out.u16(static_cast<std::uint16_t>(length));
    out.u16(static_cast<std::uint16_t>(~length & 0xFFFFu));
    out.append(raw.subspan(at, length));
    at += length;
  } while (at < raw.size());
  out.u32BigEndian(adler32(raw));
  return out.bytes();
}

}  // namespace

std::vector<std::uint8_t> encodePng(const RgbaImage& image) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < image.width; ++x) {
      const Rgba& p = image.at(x, y);
      raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
    }
  }
  ByteWriter header;
  header.u32BigEndian(static_cast<std::uint32_t>(image.width));
  header.u32BigEndian(static_cast<std::uint32_t>(image.height));
  header.append(std::array<std::uint8_t, 5>{8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace

  ByteWriter out;
  out.append(std::array<std::uint8_t, 8>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  writeChunk(out, "IHDR", header.bytes());
  writeChunk(out, "IDAT", storedZlib(raw));
  writeChunk(out, "IEND", {});
  return out.bytes();
}

}  // namespace lundrove::artgen
