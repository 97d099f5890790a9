#include "platform/res/dib_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/res/byte_reader.h"

namespace lundrove::platform::res {
namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
// Larger pictures are refused, so a forged header cannot ask for gigabytes.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 24;

// Holds checked values: height is the positive count of picture rows, with the stored sign moved
// to topDown and an icon's mask rows already taken off.
struct Header {
  int width = 0;
  int height = 0;
  bool topDown = false;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::uint32_t coloursUsed = 0;
};

// The fields read add up to 40 bytes, so skipping size - 40 leaves the reader just past a longer
// header too. The size test comes first because that subtraction is unsigned and would wrap for a
// smaller value.
bool readHeader(ByteReader& reader, bool iconImage, Header& out) {
  std::uint32_t size = 0;
  std::int32_t width = 0, height = 0;
  std::uint16_t planes = 0;
  std::uint32_t unused = 0;
  if (!reader.u32(size) || size < kInfoHeaderSize || !reader.i32(width) || !reader.i32(height) ||
      !reader.u16(planes) || !reader.u16(out.bitCount) || !reader.u32(out.compression) ||
      !reader.u32(out.imageSize) || !reader.u32(unused) || !reader.u32(unused) ||
      !reader.u32(out.coloursUsed) || !reader.u32(unused) || !reader.skip(size - kInfoHeaderSize)) {
    return false;
  }
  if (planes != 1 || width <= 0 || height == 0 || height == INT32_MIN) {
    return false;
  }
  out.topDown = height < 0;
  std::int64_t rows = out.topDown ? -std::int64_t{height} : height;
  // An icon's stored height covers two equal halves, so a 32 x 32 icon says 64 and gets 32 rows
  // here; an odd count cannot be split. Halving comes before the pixel limit, which then applies
  // to the colour picture alone.
  if (iconImage) {
    if (out.topDown || rows % 2 != 0) {
      return false;
    }
    rows /= 2;
  }
  // The product is taken in 64 bits because both factors may be near 2^31. A 4096 x 4096 picture
  // is exactly at the limit and passes. Past this test rows is at most 2^24, so the cast to int
  // loses nothing.
  if (std::int64_t{width} * rows > kMaxPixels) {
    return false;
  }
  out.width = width;
  out.height = static_cast<int>(rows);
  return true;
}

// Where one colour channel sits in a 16- or 32-bit pixel.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
};

// For mask 0x7C00 the shift is 10 and max is 31. A zero mask keeps max at 0, which scaleTo8 takes
// as an absent channel; countr_zero would give 32 for it, too large a shift for 32 bits.
Channel channelOf(std::uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (mask != 0) {
    c.shift = std::countr_zero(mask);
    c.max = mask >> c.shift;
  }
  return c;
}

// Stretches 0..max to 0..255, rounding to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. The
// product needs 64 bits because a wide mask allows values up to 2^32 - 1.
std::uint32_t scaleTo8(const Channel& c, std::uint32_t pixel) {
  if (c.max == 0) {
    return 0;
  }
  const std::uint32_t v = (pixel & c.mask) >> c.shift;
  return static_cast<std::uint32_t>((std::uint64_t{v} * 255 + c.max / 2) / c.max);
}

struct Layout {
  std::uint32_t mark = 0;  // or-ed into every colour
  std::vector<std::uint32_t> palette;
  std::array<Channel, 3> channels{};  // red, green, blue for 16 and 32 bits
};

// Has to pass before readLayout and pixelOf run: the first shifts by bitCount, and the second
// treats any depth it does not name as 32 bits.
bool validFormat(const Header& h, bool iconImage) {
  switch (h.compression) {
    case kCompressionNone:
      return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16 ||
             h.bitCount == 24 || h.bitCount == 32;
    case kCompressionRle8:
      return h.bitCount == 8 && !h.topDown && !iconImage;
    case kCompressionBitFields:
      return h.bitCount == 16 || h.bitCount == 32;
    default:
      return false;
  }
}

bool readLayout(ByteReader& reader, const Header& h, Layout& out) {
  if (h.compression == kCompressionBitFields) {
    std::uint32_t r = 0, g = 0, b = 0;
    if (!reader.u32(r) || !reader.u32(g) || !reader.u32(b)) {
      return false;
    }
    out.channels = {channelOf(r), channelOf(g), channelOf(b)};
  } else if (h.bitCount == 16) {
    out.channels = {channelOf(0x7C00), channelOf(0x03E0), channelOf(0x001F)};
  } else if (h.bitCount == 32) {
    out.channels = {channelOf(0xFF0000), channelOf(0x00FF00), channelOf(0x0000FF)};
  }
  if (h.bitCount > 8) {
    return true;
  }
  const std::uint32_t maxColours = std::uint32_t{1} << h.bitCount;
  const std::uint32_t count = h.coloursUsed == 0 ? maxColours : h.coloursUsed;
  if (count > maxColours) {
    return false;
  }
  out.palette.resize(count);
  for (std::uint32_t& colour : out.palette) {
    std::uint8_t b = 0, g = 0, r = 0, reserved = 0;
    if (!reader.u8(b) || !reader.u8(g) || !reader.u8(r) || !reader.u8(reserved)) {
      return false;
    }
    colour = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b | out.mark;
  }
  return true;
}

std::uint32_t packedColour(const Layout& layout, std::uint32_t pixel) {
  return (scaleTo8(layout.channels[0], pixel) << 16) | (scaleTo8(layout.channels[1], pixel) << 8) |
         scaleTo8(layout.channels[2], pixel);
}

// Does no bounds check; callers pass a row of dibRowStride bytes and an index derived from x <
// width.
std::uint32_t byteAt(std::span<const std::byte> row, std::size_t i) {
  return std::to_integer<std::uint32_t>(row[i]);
}

// Pixel x of a 24-bit row: blue, green, red.
std::uint32_t rgb24(std::span<const std::byte> row, std::size_t x) {
  return (byteAt(row, 3 * x + 2) << 16) | (byteAt(row, 3 * x + 1) << 8) | byteAt(row, 3 * x);
}

// The colour of pixel x of one stored row; false for a palette index the
// colour table does not hold.
bool pixelOf(const Header& h, const Layout& layout, std::span<const std::byte> row, int x,
             std::uint32_t& out) {
  const auto ux = static_cast<std::size_t>(x);
  if (h.bitCount <= 8) {
    const std::size_t bit = ux * h.bitCount;
    const std::uint32_t byte = byteAt(row, bit / 8);
    const auto shift = static_cast<unsigned>(8 - h.bitCount - bit % 8);
    const std::uint32_t index = (byte >> shift) & ((1u << h.bitCount) - 1);
    if (index >= layout.palette.size()) {
      return false;
    }
    out = layout.palette[index];
    return true;
  }
  switch (h.bitCount) {
    case 16:
      out = packedColour(layout, byteAt(row, 2 * ux) | (byteAt(row, 2 * ux + 1) << 8));
      return true;
    case 24:
      out = rgb24(row, ux);
      return true;
    default:
      out = packedColour(layout, byteAt(row, 4 * ux) | (byteAt(row, 4 * ux + 1) << 8) |
                                     (byteAt(row, 4 * ux + 2) << 16) |
                                     (byteAt(row, 4 * ux + 3) << 24));
      return true;
  }
}

// Stored row 0 of a 10-row bottom-up picture is output row 9.
std::size_t rowOfStored(const Header& h, int storedRow) {
  return static_cast<std::size_t>(h.topDown ? storedRow : h.height - 1 - storedRow);
}

// One stored row into its line of the bitmap, the common depths in loops of
// their own; false for a palette index the colour table does not hold.
bool decodeRow(const Header& h, const Layout& layout, std::span<const std::byte> row,
               std::span<std::uint32_t> line) {
  if (h.bitCount == 24) {
    for (std::size_t x = 0; x < line.size(); ++x) {
      line[x] = rgb24(row, x) | layout.mark;
    }
    return true;
  }
  if (h.bitCount == 8) {
    for (std::size_t x = 0; x < line.size(); ++x) {
      const std::uint32_t index = byteAt(row, x);
      if (index >= layout.palette.size()) {
        return false;
      }
      line[x] = layout.palette[index];
    }
    return true;
  }
  for (std::size_t x = 0; x < line.size(); ++x) {
    if (!pixelOf(h, layout, row, static_cast<int>(x), line[x])) {
      return false;
    }
    line[x] |= layout.mark;
  }
  return true;
}

bool decodeUncompressed(ByteReader& reader, const Header& h, const Layout& layout,
                        std::span<std::uint32_t> pixels) {
  const std::size_t stride = dibRowStride(h.width, h.bitCount);
  const auto width = static_cast<std::size_t>(h.width);
  for (int stored = 0; stored < h.height; ++stored) {
    std::span<const std::byte> row;
    if (!reader.take(stride, row)) {
      return false;
    }
    const std::span<std::uint32_t> line = pixels.subspan(rowOfStored(h, stored) * width, width);
    if (!decodeRow(h, layout, row, line)) {
      return false;
    }
  }
  return true;
}

// RLE8: runs (count, index), and after a 0 byte: 0 end of line, 1 end of
// bitmap, 2 a move (dx, dy), 3..255 that many literal indices padded to a
// 16-bit boundary. Runs may not pass the end of a row or the last row;
// pixels never written keep colour 0 of the table.
bool decodeRle8(ByteReader& stream, const Header& h, const Layout& layout,
                std::span<std::uint32_t> pixels) {
  const auto width = static_cast<std::size_t>(h.width);
  int x = 0;
  int y = 0;  // stored row: 0 is the bottom one
  auto put = [&](std::uint8_t index) {
    if (x >= h.width || y >= h.height || index >= layout.palette.size()) {
      return false;
    }
    pixels[rowOfStored(h, y) * width + static_cast<std::size_t>(x)] = layout.palette[index];
    ++x;
    return true;
  };
  while (true) {
    std::uint8_t count = 0, value = 0;
    if (!stream.u8(count) || !stream.u8(value)) {
      return false;  // no end-of-bitmap code
    }
    if (count > 0) {
      // A run is one fill: it must lie within the row, in a colour the
      // table holds.
      if (x + count > h.width || y >= h.height || value >= layout.palette.size()) {
        return false;
      }
      const std::size_t start = rowOfStored(h, y) * width + static_cast<std::size_t>(x);
      std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(start), count,
                  layout.palette[value]);
      x += count;
      continue;
    }
    switch (value) {
      case 0:
        x = 0;
        if (++y > h.height) {
          return false;
        }
        break;
      case 1:
        return true;
      case 2: {
        std::uint8_t dx = 0, dy = 0;
        if (!stream.u8(dx) || !stream.u8(dy)) {
          return false;
        }
        x += dx;
        y += dy;
        if (x > h.width || y > h.height) {
          return false;
        }
        break;
      }
      default:
        for (int i = 0; i < value; ++i) {
          std::uint8_t index = 0;
          if (!stream.u8(index) || !put(index)) {
            return false;
          }
        }
        if (!stream.align(2)) {
          return false;
        }
        break;
    }
  }
}

}  // namespace

// Rounds the bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, 4 words, 16 bytes.
std::size_t dibRowStride(int width, std::uint16_t bitCount) {
  return (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
}

namespace {

// Reads the header and the colours, asks `place` for room for the pixels
// and decodes them there; the offset just past the pixels, or nullopt.
std::optional<std::size_t> decodeInto(std::span<const std::byte> data, bool iconImage,
                                      std::uint32_t mark, const DibPlace& place) {
  ByteReader reader(data);
  Header h;
  Layout layout;
  layout.mark = mark;
  if (!readHeader(reader, iconImage, h) || !validFormat(h, iconImage) ||
      !readLayout(reader, h, layout)) {
    return std::nullopt;
  }
  if (h.compression != kCompressionRle8) {
    // Check the pixels are all there before making room for them.
    const std::size_t stride = dibRowStride(h.width, h.bitCount);
    if (stride * static_cast<std::size_t>(h.height) > reader.remaining()) {
      return std::nullopt;
    }
  }
  const std::span<std::uint32_t> pixels = place({h.width, h.height, h.bitCount, h.compression});
  if (pixels.size() != static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height)) {
    return std::nullopt;
  }
  if (h.compression == kCompressionRle8) {
    // Pixels the stream never writes keep colour 0 of the table.
    std::fill(pixels.begin(), pixels.end(), layout.palette[0]);
    // The stream is imageSize bytes when the header says so, else the rest.
    std::span<const std::byte> encoded;
    const std::size_t size = h.imageSize != 0 ? h.imageSize : reader.remaining();
    if (!reader.take(size, encoded)) {
      return std::nullopt;
    }
    ByteReader stream(encoded);
    if (!decodeRle8(stream, h, layout, pixels)) {
      return std::nullopt;
    }
  } else if (!decodeUncompressed(reader, h, layout, pixels)) {
    return std::nullopt;
  }
  return reader.offset();
}

}  // namespace

std::optional<DecodedDib> decodeDibImage(std::span<const std::byte> data, bool iconImage) {
  DecodedDib result;
  const auto end = decodeInto(data, iconImage, 0, [&result](const DibShape& shape) {
    Bitmap& bitmap = result.bitmap;
    bitmap.width = shape.width;
    bitmap.height = shape.height;
    bitmap.bitCount = shape.bitCount;
    bitmap.compression = shape.compression;
    bitmap.rgb.resize(static_cast<std::size_t>(shape.width) *
                      static_cast<std::size_t>(shape.height));
    return std::span<std::uint32_t>(bitmap.rgb);
  });
  if (!end) {
    return std::nullopt;
  }
  result.end = *end;
  return result;
}

bool decodeDibInto(std::span<const std::byte> data, std::uint32_t mark, const DibPlace& place) {
  return decodeInto(data, false, mark, place).has_value();
}

std::optional<Bitmap> decodeDib(std::span<const std::byte> data) {
  std::optional<DecodedDib> decoded = decodeDibImage(data, false);
  if (!decoded) {
    return std::nullopt;
  }
  return std::move(decoded->bitmap);
}

}  // namespace lundrove::platform::res
