/*
 * Assembles small bitmaps byte by byte in memory and checks which of them the decoder accepts and
 * what pixels come out. A picture is put together in storage order: header, then bit masks or
 * colour table, then pixel data. One table of cases covers RLE8 streams, good and broken, and
 * another the uncompressed depths. Each table feeds a test of decodeDib, and both feed the last
 * test, which holds decodeDibInto to decodeDib's results. Expected pixels are listed from the top
 * row down, while the stored rows mostly run from the bottom up.
 */
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/res/resource_templates.h"
#include "tests/platform/res/resource_test_support.h"

namespace lundrove::platform::res {
namespace {

using testing::Bytes;

// The cases fill this by position, so the order of the fields is part of every table below. It is
// not the stored order: planes comes last here because a case rarely changes it, but is written
// before the bit count.
struct DibHeader {
  std::int32_t width = 4;
  std::int32_t height = 2;
  std::uint16_t bitCount = 8;
  std::uint32_t compression = kCompressionNone;
  std::uint32_t imageSize = 0;
  std::uint32_t coloursUsed = 0;
  std::uint16_t planes = 1;
};

// Writes the 40-byte header that its own first field announces: 4 + 4 + 4 + 2 + 2 + 4 = 20 bytes
// in the first chain and five 4-byte fields in the second. A negative height passes through as
// two's complement, which marks a top-down picture.
Bytes dibHeader(const DibHeader& h) {
  Bytes b;
  b.u32(40).i32(h.width).i32(h.height).u16(h.planes).u16(h.bitCount).u32(h.compression);
  b.u32(h.imageSize).u32(2835).u32(2835).u32(h.coloursUsed).u32(0);
  return b;
}

// Four colours: 0 black, 1 red, 2 green, 3 blue.
constexpr std::uint32_t kPalette[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

void appendPalette(Bytes& b) {
  for (std::uint32_t c : kPalette) {
    // A colour table entry is stored as blue, green, red and a zero byte, so red 0xFF0000 becomes
    // 0, 0, 255, 0.
    b.u8(c & 0xFF).u8((c >> 8) & 0xFF).u8(c >> 16).u8(0);
  }
}

// Expected pixels as rows of palette digits, top row first.
std::vector<std::uint32_t> fromDigits(const std::vector<std::string>& rows) {
  std::vector<std::uint32_t> out;
  for (const std::string& row : rows) {
    for (char c : row) {
      // The digit is used as an index without a check, so the rows may hold just the characters 0
      // to 3.
      out.push_back(kPalette[c - '0']);
    }
  }
  return out;
}

// The header announces exactly the stream's length and four colours, so the stream starts at byte
// 40 + 4 * 4 = 56. Each value of the stream becomes one byte.
std::vector<std::byte> rle8Dib(int width, int height, const std::vector<unsigned>& stream) {
  Bytes b =
      dibHeader({width, height, 8, kCompressionRle8, static_cast<std::uint32_t>(stream.size()), 4});
  appendPalette(b);
  for (unsigned v : stream) {
    b.u8(v);
  }
  return b.bytes();
}

struct Rle8Case {
  const char* name;
  int width, height;
  std::vector<unsigned> stream;
  std::optional<std::vector<std::string>> pixels;  // top row first; nullopt: refused
};

const std::vector<Rle8Case>& rle8Cases() {
  // Rows fill from the bottom. A pair is count and colour; after a count of 0, the second byte
  // means end of line (0), end of bitmap (1), a move by the next two bytes (2), or that many
  // literal pixels padded to an even length. In the delta case, 1 1 paints the lower left pixel, 0
  // 2 2 1 moves from x = 1 to x = 3 one row up, and 1 2 paints there: "0002" above "1000".
  static const std::vector<Rle8Case> cases = {
      {"encoded runs and end of line",
       4,
       2,
       {4, 1, 0, 0, 2, 2, 2, 3, 0, 1},
       std::vector<std::string>{"2233", "1111"}},
      {"absolute run padded to a word",
       4,
       1,
       {0, 3, 1, 2, 3, 0, 1, 1, 0, 1},
       std::vector<std::string>{"1231"}},
      {"absolute run of even length",
       4,
       1,
       {0, 4, 3, 2, 1, 0, 0, 1},
       std::vector<std::string>{"3210"}},
      {"delta moves right and up",
       4,
       2,
       {1, 1, 0, 2, 2, 1, 1, 2, 0, 1},
       std::vector<std::string>{"0002", "1000"}},
      {"early end leaves colour 0", 4, 2, {2, 3, 0, 1}, std::vector<std::string>{"0000", "3300"}},
      {"end of line on the last row then end",
       2,
       1,
       {2, 1, 0, 0, 0, 1},
       std::vector<std::string>{"11"}},
      {"run past the row's end", 4, 1, {5, 1, 0, 1}, std::nullopt},
      {"absolute run past the row's end", 2, 1, {0, 3, 1, 1, 1, 0, 0, 1}, std::nullopt},
      {"pixels above the last row", 4, 1, {4, 1, 0, 0, 1, 1, 0, 1}, std::nullopt},
      {"end of line past the last row", 4, 1, {0, 0, 0, 0, 0, 1}, std::nullopt},
      {"delta past the right edge", 4, 1, {0, 2, 5, 0, 0, 1}, std::nullopt},
      {"delta past the top", 4, 1, {0, 2, 0, 2, 0, 1}, std::nullopt},
      {"index outside the palette", 4, 1, {1, 9, 0, 1}, std::nullopt},
      {"no end of bitmap", 4, 1, {4, 1}, std::nullopt},
      {"absolute run cut short", 4, 1, {0, 4, 1, 2}, std::nullopt},
      {"delta cut short", 4, 1, {0, 2, 1}, std::nullopt},
      {"padding byte missing", 4, 1, {0, 3, 1, 2, 3}, std::nullopt},
  };
  return cases;
}

TEST(DibDecoderTest, Rle8EscapesRunsAndFaults) {
  for (const Rle8Case& c : rle8Cases()) {
    SCOPED_TRACE(c.name);
    const std::optional<Bitmap> b = decodeDib(rle8Dib(c.width, c.height, c.stream));
    // Stopping here on a mismatch also protects the comparison below, which reads c.pixels
    // whenever a bitmap came back.
    ASSERT_EQ(b.has_value(), c.pixels.has_value());
    if (b) {
      EXPECT_EQ(b->compression, kCompressionRle8);
      EXPECT_EQ(b->rgb, fromDigits(*c.pixels));
    }
  }
}

TEST(DibDecoderTest, Rle8StreamIsBoundedByImageSize) {
  // The header says 2 bytes: the end code after them is not part of the picture.
  Bytes b = dibHeader({4, 1, 8, kCompressionRle8, 2, 4});
  appendPalette(b);
  b.u8(4).u8(1).u8(0).u8(1);
  EXPECT_FALSE(decodeDib(b.bytes()).has_value());
  // Size 0: the stream runs to the end of the data.
  Bytes open = dibHeader({4, 1, 8, kCompressionRle8, 0, 4});
  appendPalette(open);
  open.u8(4).u8(1).u8(0).u8(1);
  // Colour table and stream are the same as above and just the announced size differs, so the
  // first refusal can be put down to that bound.
  EXPECT_TRUE(decodeDib(open.bytes()).has_value());
}

// For depths up to 8 bits, palette and header.coloursUsed must agree, since the pixels are
// expected right after the announced number of colours. Stored rows have to be padded to a
// multiple of 4 bytes by hand.
struct UncompressedCase {
  const char* name;
  DibHeader header;
  std::vector<std::uint32_t> palette;   // written as the colour table
  std::vector<std::uint32_t> masks;     // written after the header (bit fields)
  std::vector<unsigned> pixels;         // stored rows, padded
  std::vector<std::uint32_t> expected;  // top row first
};

std::vector<UncompressedCase> uncompressedCases() {
  const std::uint32_t W = 0xFFFFFF, K = 0x000000, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;
  // In the 1-bit case the first stored byte 0x80 holds bits 1 0, white and black, and is the
  // bottom row; 0x40 gives black and white on top. The two 24-bit cases share the same bytes, and
  // the sign of the height alone swaps their rows. In 5-5-5 the full value 31 must widen to 255,
  // so 0x7C00 is pure red.
  return {
      {"1 bit, bottom-up", {2, 2, 1}, {K, W}, {}, {0x80, 0, 0, 0, 0x40, 0, 0, 0}, {K, W, W, K}},
      {"4 bits, 3 colours",
       {2, 2, 4, 0, 0, 3},
       {K, R, G},
       {},
       {0x12, 0, 0, 0, 0x20, 0, 0, 0},
       {G, K, R, G}},
      {"8 bits", {2, 1, 8, 0, 0, 4}, {K, R, G, B}, {}, {3, 1, 0, 0}, {B, R}},
      {"16 bits 5-5-5",
       {2, 2, 16},
       {},
       {},
       {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F},
       {B, W, R, G}},
      {"16 bits with bit fields 5-6-5",
       {2, 1, 16, kCompressionBitFields},
       {},
       {0xF800, 0x07E0, 0x001F},
       {0xE0, 0x07, 0x00, 0xF8},
       {G, R}},
      {"24 bits with row padding", {1, 2, 24}, {}, {}, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0}, {G, R}},
      {"24 bits top-down", {1, -2, 24}, {}, {}, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0}, {R, G}},
      {"32 bits", {2, 1, 32}, {}, {}, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0}, {B, G}},
  };
}

std::vector<std::byte> uncompressedDib(const UncompressedCase& c) {
  Bytes b = dibHeader(c.header);
  // Bit field masks stand directly behind the 40-byte header, before any colours or pixels.
  for (std::uint32_t m : c.masks) {
    b.u32(m);
  }
  std::vector<std::uint32_t> palette = c.palette;
  // Zero colours used means a full table of 2 to the power of bitCount entries, 2 at 1 bit and 256
  // at 8. Filling up with black keeps the pixels at the offset such a header implies.
  if (c.header.bitCount <= 8 && c.header.coloursUsed == 0) {
    palette.resize(std::size_t{1} << c.header.bitCount);
  }
  for (std::uint32_t col : palette) {
    b.u8(col & 0xFF).u8((col >> 8) & 0xFF).u8(col >> 16).u8(0);
  }
  for (unsigned v : c.pixels) {
    b.u8(v);
  }
  return b.bytes();
}

TEST(DibDecoderTest, UncompressedDepthsAndRowOrders) {
  for (const UncompressedCase& c : uncompressedCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<std::byte> data = uncompressedDib(c);
    const std::optional<Bitmap> b = decodeDib(data);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->bitCount, c.header.bitCount);
    EXPECT_EQ(b->rgb, c.expected);
    // Any shorter input lacks pixels, colours or header fields.
    for (std::size_t n = 0; n < data.size(); ++n) {
      // Even a lost padding byte must be noticed: the 8-bit case has 40 + 16 + 4 = 60 bytes, and
      // 59 are refused although both pixels are still there. These headers leave the image size 0,
      // so the needed length has to follow from width, height and depth.
      EXPECT_FALSE(decodeDib(std::span<const std::byte>(data).first(n)).has_value()) << n;
    }
  }
}

TEST(DibDecoderTest, UnsupportedOrForgedHeadersAreRefused) {
  struct Case {
    const char* name;
    DibHeader header;
  };
  const Case cases[] = {
      {"RLE4", {4, 1, 4, 2}},
      {"RLE8 at 24 bits", {4, 1, 24, kCompressionRle8}},
      {"RLE8 top-down", {4, -1, 8, kCompressionRle8}},
      {"bit fields at 24 bits", {4, 1, 24, kCompressionBitFields}},
      {"7 bits per pixel", {4, 1, 7}},
      {"zero width", {0, 1, 24}},
      {"zero height", {4, 0, 24}},
      {"two planes", {4, 1, 24, 0, 0, 0, 2}},
      {"more colours than 8 bits hold", {4, 1, 8, 0, 0, 257}},
      {"gigantic picture", {100000, 100000, 24}},
  };
  for (const Case& c : cases) {
    Bytes b = dibHeader(c.header);
    // A table of 257 colours takes 1028 bytes and a 4 by 1 picture at 24 bits takes 12, so headers
    // like these are not refused merely for lack of data. The gigantic picture would need
    // 30,000,000,000 bytes, more than 32 bits can count.
    for (int i = 0; i < 2048; ++i) {
      b.u8(1);  // plenty of bytes for colours and small pixels
    }
    b.u8(0).u8(1);
    EXPECT_FALSE(decodeDib(b.bytes()).has_value()) << c.name;
  }
  Bytes shortHeader;
  // The older, shorter header form: a 4-byte size followed by 16-bit width, height, planes and bit
  // count, 4 + 4 * 2 = 12 bytes.
  shortHeader.u32(12).u16(1).u16(1).u16(1).u16(24);
  EXPECT_FALSE(decodeDib(shortHeader.bytes()).has_value()) << "12-byte header";
}

// Decoding into the caller's room gives decodeDib's pixels with the mark in
// each, refuses what decodeDib refuses, and refuses a picture the caller
// finds no room for.
TEST(DibDecoderTest, DecodingIntoGivenRoomMatchesDecodeDibWithTheMark) {
  // The mark occupies the top byte, which the 0xRRGGBB colours leave at zero, so it can be
  // combined with a pixel without changing its colour.
  constexpr std::uint32_t kMark = 0xFF000000u;
  std::vector<std::pair<std::string, std::vector<std::byte>>> dibs;
  for (const UncompressedCase& c : uncompressedCases()) {
    dibs.emplace_back(c.name, uncompressedDib(c));
  }
  for (const Rle8Case& c : rle8Cases()) {
    dibs.emplace_back(c.name, rle8Dib(c.width, c.height, c.stream));
  }
  for (const auto& [name, data] : dibs) {
    SCOPED_TRACE(name);
    // Declared outside the callback because the span handed to the decoder points into it and must
    // stay valid until the decoder returns.
    std::vector<std::uint32_t> room;
    DibShape seen;
    const bool decoded = decodeDibInto(data, kMark, [&](const DibShape& shape) {
      seen = shape;
      // The filler's top byte is 0x12, not the mark's 0xFF, so a pixel left unwritten shows up in
      // the comparison. That includes pixels an RLE8 stream skips, which must come out as colour 0
      // with the mark.
      room.assign(static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height),
                  0x12345678u);  // anything the decoder must overwrite
      return std::span<std::uint32_t>(room);
    });
    const std::optional<Bitmap> reference = decodeDib(data);
    ASSERT_EQ(decoded, reference.has_value());
    if (!reference) {
      continue;
    }
    EXPECT_EQ(seen.width, reference->width);
    EXPECT_EQ(seen.height, reference->height);
    EXPECT_EQ(seen.bitCount, reference->bitCount);
    EXPECT_EQ(seen.compression, reference->compression);
    std::vector<std::uint32_t> marked = reference->rgb;
    for (std::uint32_t& pixel : marked) {
      pixel |= kMark;
    }
    EXPECT_EQ(room, marked);
    // The same data has just been decoded successfully, so the empty span is what makes this call
    // fail.
    EXPECT_FALSE(
        decodeDibInto(data, kMark, [](const DibShape&) { return std::span<std::uint32_t>(); }));
  }
}

}  // namespace
}  // namespace lundrove::platform::res
