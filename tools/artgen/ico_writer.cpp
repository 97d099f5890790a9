/*
 * Encodes one picture as an icon file: directory, info header, 16-bit colour rows, then a 1-bit
 * mask. Both pixel blocks run bottom row first, and all sizes are worked out beforehand because
 * the headers state them.
 */
#include "tools/artgen/ico_writer.h"

#include "tools/artgen/byte_writer.h"

namespace lundrove::artgen {
namespace {

// Also the offset of the image data: a 6-byte header plus one 16-byte entry.
constexpr std::uint32_t kDirSize = 6 + 16;
constexpr std::uint32_t kInfoHeaderSize = 40;

bool transparent(const Rgba& p) {
  return p.a < 128;
}

std::uint16_t rgb555(const Rgba& p) {
  // Black under a set mask bit leaves the screen unchanged, because the colour is combined by XOR.
  if (transparent(p)) {
    return 0;
  }
  return static_cast<std::uint16_t>(((p.r >> 3) << 10) | ((p.g >> 3) << 5) | (p.b >> 3));
}

}  // namespace

std::vector<std::uint8_t> encodeIco16(const RgbaImage& image) {
  // At 32 by 32 a colour row takes 64 bytes and a mask row 4, so the image holds 68 * 32 = 2176
  // bytes.
  const auto colourStride = static_cast<std::uint32_t>((image.width * 2 + 3) / 4 * 4);
  const auto maskStride = static_cast<std::uint32_t>((image.width + 31) / 32 * 4);
  const auto rows = static_cast<std::uint32_t>(image.height);
  const std::uint32_t imageSize = (colourStride + maskStride) * rows;
  const std::uint32_t resourceSize = kInfoHeaderSize + imageSize;

  ByteWriter out;
  out.u16(0);  // reserved
  out.u16(1);  // icon
  out.u16(1);  // one image
  // A size of 256 wraps to 0, which is how the format writes 256.
  out.u8(static_cast<std::uint8_t>(image.width & 0xFF));
  out.u8(static_cast<std::uint8_t>(image.height & 0xFF));
  out.u8(0);  // no palette
  out.u8(0);
  out.u16(1);   // planes
  out.u16(16);  // bits per pixel
  out.u32(resourceSize);
  out.u32(kDirSize);

  out.u32(kInfoHeaderSize);
  out.u32(static_cast<std::uint32_t>(image.width));
  out.u32(rows * 2);  // colour image and mask
  out.u16(1);
  out.u16(16);
  out.u32(0);  // BI_RGB
  out.u32(imageSize);
  out.u32(0);
  out.u32(0);
  out.u32(0);
  out.u32(0);
  for (int y = image.height - 1; y >= 0; --y) {
    const std::size_t rowStart = out.size();
    for (int x = 0; x < image.width; ++x) {
      out.u16(rgb555(image.at(x, y)));
    }
    out.padTo(4, rowStart);
  }
  for (int y = image.height - 1; y >= 0; --y) {
    const std::size_t rowStart = out.size();
    std::uint8_t bits = 0;
    for (int x = 0; x < image.width; ++x) {
      if (transparent(image.at(x, y))) {
        // The leftmost pixel goes into the highest bit.
        bits = static_cast<std::uint8_t>(bits | (0x80u >> (x % 8)));
      }
      // Writes a byte after eight pixels or at the row's end, so a width of 12 gives two bytes.
      if (x % 8 == 7 || x + 1 == image.width) {
        out.u8(bits);
        bits = 0;
      }
    }
    out.padTo(4, rowStart);
  }
  return out.bytes();
}

}  // namespace lundrove::artgen
