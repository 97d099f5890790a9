/*
 * Decodes the bitmaps compiled into the resource file and examines their pixels. Each test asks
 * compiledBitmap for a picture by name, which parses the resource bytes anew, finds the entry and
 * decodes it, so no decoded picture is shared between tests. The digit glyphs are compared pixel
 * by pixel with a drawn table. The two large pictures are judged by where certain colours may
 * appear and by how many pixels fall into broad colour classes.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "platform/res/resource_file.h"
#include "platform/res/resource_templates.h"
#include "tests/platform/res/resource_test_support.h"

namespace lundrove::platform::res {
namespace {

using testing::compiledResBytes;

// A file that does not parse, a name that is not found and a picture that does not decode all end
// as nullopt, so callers assert a value before reading pixels.
std::optional<Bitmap> compiledBitmap(std::u16string_view name) {
  const std::optional<ResourceFile> file = ResourceFile::parse(compiledResBytes());
  if (!file) {
    return std::nullopt;
  }
  const ResourceEntry* entry = file->find(kResourceTypeBitmap, name);
  if (entry == nullptr) {
    return std::nullopt;
  }
  // The entry belongs to the local file object, so it has to be decoded before the function
  // returns.
  return decodeDib(entry->data);
}

// Pixels lie row after row from the top: in a glyph 6 wide, x 2 and y 3 give index 3 * 6 + 2 = 20.
// Nothing checks the range, so callers must stay within width and height.
std::uint32_t pixel(const Bitmap& b, int x, int y) {
  return b.rgb[static_cast<std::size_t>(y * b.width + x)];
}

struct BitmapFormat {
  const char16_t* name;
  int width, height;
  std::uint16_t bitCount;
  std::uint32_t compression;
};

TEST(BitmapResourcesTest, EveryBitmapHasItsSizeDepthAndCompression) {
  const BitmapFormat formats[] = {
      {u"INTRO", 480, 360, 24, kCompressionNone}, {u"INTRO2", 480, 360, 8, kCompressionRle8},
      {u"C0", 6, 10, 24, kCompressionNone},       {u"C1", 6, 10, 24, kCompressionNone},
      {u"C2", 6, 10, 24, kCompressionNone},       {u"C3", 6, 10, 24, kCompressionNone},
      {u"C4", 6, 10, 24, kCompressionNone},       {u"C5", 6, 10, 24, kCompressionNone},
      {u"C6", 6, 10, 24, kCompressionNone},       {u"C7", 6, 10, 24, kCompressionNone},
      {u"C8", 6, 10, 24, kCompressionNone},       {u"C9", 6, 10, 24, kCompressionNone},
  };
  for (const BitmapFormat& f : formats) {
    const std::optional<Bitmap> b = compiledBitmap(f.name);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->width, f.width);
    EXPECT_EQ(b->height, f.height);
    // Depth and compression describe the picture as stored; the decoded rgb holds one value per
    // pixel whatever they are.
    EXPECT_EQ(b->bitCount, f.bitCount);
    EXPECT_EQ(b->compression, f.compression);
    EXPECT_EQ(b->rgb.size(), static_cast<std::size_t>(f.width * f.height));
  }
}

// Digit glyphs, top row first, one column per digit: X grey, . black.
// clang-format off
constexpr std::array<std::array<const char*, 10>, 10> kGlyphRows{{
    //  C0        C1        C2        C3        C4        C5        C6        C7        C8        C9
    {".XXXX.", "..XX..", ".XXXX.", ".XXXX.", "....XX", "XXXXXX", ".XXXX.", "XXXXXX", ".XXXX.", ".XXXX."},
    {"XX..XX", "XXXX..", "XX..XX", "XX..XX", "...XXX", "XX....", "XX..XX", "....XX", "XX..XX", "XX..XX"},
    {"XX..XX", "..XX..", "XX..XX", "....XX", "..XXXX", "XX....", "XX....", "...XX.", "XX..XX", "XX..XX"},
    {"XX..XX", "..XX..", "....XX", "....XX", "..XXXX", "XX....", "XX....", "...XX.", "XX..XX", "XX..XX"},
    {"XX..XX", "..XX..", "...XX.", "..XXX.", ".XX.XX", "XXXXX.", "XXXXX.", "..XX..", ".XXXX.", "XX..XX"},
    {"XX..XX", "..XX..", "..XX..", "....XX", ".XX.XX", "XX..XX", "XX..XX", "..XX..", "XX..XX", ".XXXXX"},
    {"XX..XX", "..XX..", ".XX...", "....XX", "XX..XX", "....XX", "XX..XX", "..XX..", "XX..XX", "....XX"},
    {"XX..XX", "..XX..", "XX....", "....XX", "XXXXXX", "....XX", "XX..XX", ".XX...", "XX..XX", "....XX"},
    {"XX..XX", "..XX..", "XX....", "XX..XX", "....XX", "XX..XX", "XX..XX", ".XX...", "XX..XX", "XX..XX"},
    {".XXXX.", "..XX..", "XXXXXX", ".XXXX.", "....XX", ".XXXX.", ".XXXX.", ".XX...", ".XXXX.", ".XXXX."},
}};
// clang-format on

TEST(BitmapResourcesTest, DigitGlyphsMatchTheTablePixelForPixel) {
  for (int digit = 0; digit < 10; ++digit) {
    // The digit is added to the character '0', so 3 gives the name C3.
    const std::u16string name = u"C" + std::u16string(1, static_cast<char16_t>(u'0' + digit));
    const std::optional<Bitmap> b = compiledBitmap(name);
    ASSERT_TRUE(b.has_value());
    for (int y = 0; y < 10; ++y) {
      // The row index comes first and the digit second: [4][7] is "..XX..", the fifth row of the
      // 7.
      const char* row = kGlyphRows[static_cast<std::size_t>(y)][static_cast<std::size_t>(digit)];
      for (int x = 0; x < 6; ++x) {
        // The match is exact, so a smoothed edge or a slightly different grey fails.
        const std::uint32_t want = row[x] == 'X' ? 0x808080u : 0x000000u;
        EXPECT_EQ(pixel(*b, x, y), want) << "C" << digit << " at " << x << "," << y;
      }
    }
  }
}

// Captions use two blues that differ only by 8 in the green part, and both count as caption
// colour.
bool isCaptionColour(std::uint32_t rgb) {
  return rgb == 0x2100FFu || rgb == 0x2108FFu;
}

// Rows top and bottom both belong to the band, so 11 to 20 is ten rows.
struct CaptionBand {
  int top;
  int bottom;
  int right;  // last column, or -1 when only its start is fixed
};

TEST(BitmapResourcesTest, WorkBackgroundCaptionsLieExactlyInTheirBands) {
  const std::optional<Bitmap> b = compiledBitmap(u"INTRO2");
  ASSERT_TRUE(b.has_value());
  const CaptionBand bands[] = {{11, 20, -1}, {55, 64, -1}, {337, 346, 212}};
  for (const CaptionBand& band : bands) {
    // The limits start inside out. A band without a single caption pixel keeps minY at the picture
    // height and maxY at -1, and so fails the checks below.
    int minX = b->width, maxX = -1, minY = b->height, maxY = -1;
    for (int y = 0; y < b->height; ++y) {
      for (int x = 0; x < b->width; ++x) {
        // Restricting the search to one band keeps the other captions from stretching its limits.
        if (y >= band.top && y <= band.bottom && isCaptionColour(pixel(*b, x, y))) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
        }
      }
    }
    SCOPED_TRACE(band.top);
    EXPECT_EQ(minY, band.top);
    EXPECT_EQ(maxY, band.bottom);
    EXPECT_EQ(minX, 8);
    if (band.right >= 0) {
      // The third caption must stop at column 212, short of the counter cells that start at 222.
      EXPECT_EQ(maxX, band.right);
    } else {
      EXPECT_LT(maxX, 300);
    }
  }
  // The loop above ignores caption colours outside the bands, so a second pass over the whole
  // picture looks for strays.
  auto inBand = [&](int y) {
    for (const CaptionBand& band : bands) {
      if (y >= band.top && y <= band.bottom) {
        return true;
      }
    }
    return false;
  };
  for (int y = 0; y < b->height; ++y) {
    for (int x = 0; x < b->width; ++x) {
      if (!inBand(y)) {
        EXPECT_FALSE(isCaptionColour(pixel(*b, x, y))) << "caption colour at " << x << "," << y;
      }
    }
  }
}

struct Area {
  const char* what;
  int left, top, right, bottom;  // inclusive
};

TEST(BitmapResourcesTest, WorkBackgroundKeepsControlAreasClear) {
  const std::optional<Bitmap> b = compiledBitmap(u"INTRO2");
  ASSERT_TRUE(b.has_value());
  // The -1 turns a width into a last column: the path box covers columns 7 to 298 and rows 28 to
  // 47. The file list ends at row 343 and so overlaps the third caption, which starts at row 337;
  // that is why captions are tolerated there.
  const Area areas[] = {
      {"path box", 7, 28, 7 + 292 - 1, 28 + 20 - 1},
      {"file list", 7, 74, 7 + 292 - 1, 74 + 270 - 1},
      {"buttons", 312, 28, 472, 245},
      {"counter cells", 222, 337, 252, 347},
  };
  for (const Area& area : areas) {
    for (int y = area.top; y <= area.bottom; ++y) {
      for (int x = area.left; x <= area.right; ++x) {
        const std::uint32_t c = pixel(*b, x, y);
        // Only the captions may show there, and never behind the counter.
        const bool allowed = c == 0 || (isCaptionColour(c) && area.left < 222);
        // The left < 222 test excludes the buttons at 312 as well as the counter cells at 222, so
        // both must be pure black.
        EXPECT_TRUE(allowed) << area.what << " at " << x << "," << y;
      }
    }
  }
}

TEST(BitmapResourcesTest, SplashPictureIsDarkWithBlueAndLightText) {
  const std::optional<Bitmap> b = compiledBitmap(u"INTRO");
  ASSERT_TRUE(b.has_value());
  long dark = 0, blue = 0, light = 0;
  for (std::uint32_t c : b->rgb) {
    const unsigned r = c >> 16, g = (c >> 8) & 0xFF, bl = c & 0xFF;
    // The three classes are counted independently and may overlap: a pixel of 0x000046 has a sum
    // of 70 and a blue part over 60, so it is both dark and blue.
    dark += (r + g + bl < 120) ? 1 : 0;
    blue += (bl > r + 60 && bl > g) ? 1 : 0;
    light += (r > 200 && g > 200 && bl > 200) ? 1 : 0;
  }
  // With 480 * 360 = 172800 pixels, more than 86400 must be dark and more than 8640 blue.
  const long total = static_cast<long>(b->rgb.size());
  EXPECT_GT(dark, total / 2);   // dark background
  EXPECT_GT(blue, total / 20);  // blue decoration
  EXPECT_GT(light, 500);        // the product name in light letters
}

}  // namespace
}  // namespace lundrove::platform::res
