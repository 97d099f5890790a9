#include "tools/artgen/bmp_writer.h"

#include "tools/artgen/byte_writer.h"

namespace lundrove::artgen {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dpi
constexpr std::uint32_t kRle8 = 1;
// The longest run written, encoded or absolute. The format allows 255, but
// Wine's decoder draws a 255-pixel absolute run wrong; 254 draws right
// everywhere.
constexpr int kMaxRun = 254;

void writeInfoHeader(ByteWriter& out, int width, int height, std::uint16_t bitCount,
                     std::uint32_t compression, std::uint32_t imageSize,
                     std::uint32_t coloursUsed) {
  out.u32(kInfoHeaderSize);
  out.u32(static_cast<std::uint32_t>(width));
  out.u32(static_cast<std::uint32_t>(height));  // positive: bottom-up
  out.u16(1);
  out.u16(bitCount);
  out.u32(compression);
  out.u32(imageSize);
  out.u32(kPixelsPerMetre);
  out.u32(kPixelsPerMetre);
  out.u32(coloursUsed);
  out.u32(0);
}

// pixelOffset counts from the start of the file, so it has to include both headers and any
// palette.
void writeFileHeader(ByteWriter& out, std::uint32_t fileSize, std::uint32_t pixelOffset) {
  out.u8('B');
  out.u8('M');
  out.u32(fileSize);
  out.u32(0);
  out.u32(pixelOffset);
}

// Appends one row as encoded runs and absolute runs of at most kMaxRun
// pixels (absolute runs are padded to a 16-bit boundary, counted from the
// start of the stream).
void encodeRow(ByteWriter& out, const std::uint8_t* row, int width) {
  int x = 0;
  while (x < width) {
    int run = 1;
    while (x + run < width && run < kMaxRun && row[x + run] == row[x]) {
      ++run;
    }
    if (run >= 3 || x + run == width) {
      out.u8(static_cast<std::uint8_t>(run));
      out.u8(row[x]);
      x += run;
      continue;
    }
    // Gather literal pixels until a run of three begins.
    int literal = 0;
    while (x + literal < width && literal < kMaxRun) {
      const int at = x + literal;
      if (at + 2 < width && row[at] == row[at + 1] && row[at] == row[at + 2]) {
        break;
      }
      ++literal;
    }
    if (literal < 3) {
      for (int i = 0; i < literal; ++i) {
        out.u8(1);
        out.u8(row[x + i]);
      }
    } else {
      out.u8(0);
      out.u8(static_cast<std::uint8_t>(literal));
      for (int i = 0; i < literal; ++i) {
        out.u8(row[x + i]);
      }
      out.padTo(2);
    }
    x += literal;
  }
}

}  // namespace

std::vector<std::uint8_t> encodeBmp24(const RgbImage& image) {
  // Rows are padded to four bytes: a width of 6 needs 18 bytes and takes 20.
  const auto stride = static_cast<std::uint32_t>((image.width * 3 + 3) / 4 * 4);
  const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(image.height);
  const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
  ByteWriter out;
  writeFileHeader(out, offset + imageSize, offset);
  writeInfoHeader(out, image.width, image.height, 24, 0, imageSize, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    // Padding is measured from the row's start, since the 54 bytes of headers are not a multiple
    // of four.
    const std::size_t rowStart = out.size();
    for (int x = 0; x < image.width; ++x) {
      const Rgb& p = image.at(x, y);
      out.u8(p.b);
      out.u8(p.g);
      out.u8(p.r);
    }
    out.padTo(4, rowStart);
  }
  return out.bytes();
}

std::vector<std::uint8_t> encodeRle8(const Image<std::uint8_t>& indices) {
  ByteWriter out;
  for (int y = indices.height - 1; y >= 0; --y) {
    // encodeRow walks the row through a plain pointer, which works because a row's pixels are
    // contiguous.
    encodeRow(out, &indices.at(0, y), indices.width);
    out.u8(0);
    out.u8(y == 0 ? 1 : 0);  // end of bitmap after the top row, else end of line
  }
  return out.bytes();
}

std::vector<std::uint8_t> encodeBmpRle8(const IndexedImage& image) {
  const std::vector<std::uint8_t> rle = encodeRle8(image.indices);
  // 14 + 40 + 1024 = 1078 bytes come before the pixel data.
  const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize + 256 * 4;
  const auto imageSize = static_cast<std::uint32_t>(rle.size());
  ByteWriter out;
  writeFileHeader(out, offset + imageSize, offset);
  writeInfoHeader(out, image.indices.width, image.indices.height, 8, kRle8, imageSize, 256);
  for (const Rgb& c : image.palette) {
    out.u8(c.b);
    out.u8(c.g);
    out.u8(c.r);
    out.u8(0);
  }
  out.append(rle);
  return out.bytes();
}

}  // namespace lundrove::artgen
