/*
 * Checks how an icon is loaded through its group: the directory names image entries by id, and
 * each image is split into colours and a transparency mask. The compiled icon is judged by its
 * size and by counting pixels. The other tests build a directory and a 2 by 2 image by hand, wrap
 * both in a small resource file and load it the same way, so a single wrong byte can be tried at a
 * time.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/res/resource_file.h"
#include "platform/res/resource_templates.h"
#include "tests/platform/res/resource_test_support.h"

namespace lundrove::platform::res {
namespace {

using testing::appendResEntry;
using testing::Bytes;
using testing::compiledResBytes;
using testing::resFileStart;

TEST(GroupIconTest, Icon500IsOne32PixelImageAt16BitsWithItsMask) {
  const std::optional<ResourceFile> file = ResourceFile::parse(compiledResBytes());
  ASSERT_TRUE(file.has_value());
  const std::optional<std::vector<IconImage>> icon = loadGroupIcon(*file, 500);
  ASSERT_TRUE(icon.has_value());
  ASSERT_EQ(icon->size(), 1u);
  const IconImage& image = icon->front();
  EXPECT_EQ(image.colour.width, 32);
  EXPECT_EQ(image.colour.height, 32);
  EXPECT_EQ(image.colour.bitCount, 16);
  EXPECT_EQ(image.colour.compression, kCompressionNone);
  // The fixed indexes below rely on this size.
  ASSERT_EQ(image.mask.size(), 32u * 32u);
  // Transparent corners, an opaque middle, a picture mostly blue.
  for (int at : {0, 31, 31 * 32, 32 * 32 - 1}) {
    EXPECT_TRUE(image.mask[static_cast<std::size_t>(at)]) << at;
  }
  // Index 16 * 32 + 16 is the pixel at row 16, column 16; false in the mask means opaque.
  EXPECT_FALSE(image.mask[16 * 32 + 16]);
  int opaque = 0, blue = 0;
  for (std::size_t i = 0; i < image.mask.size(); ++i) {
    if (!image.mask[i]) {
      ++opaque;
      const std::uint32_t c = image.colour.rgb[i];
      // A pixel counts as blue when its blue part exceeds its red part. Transparent pixels are
      // left out, since their colour is not shown.
      blue += (c & 0xFF) > (c >> 16) ? 1 : 0;
    }
  }
  EXPECT_GT(opaque, 32 * 32 / 2);
  EXPECT_GT(blue, opaque * 3 / 4);
}

// A 2 × 2 icon image at 24 bits: colour rows then mask rows, bottom-up.
std::vector<std::byte> tinyIconImage(std::int32_t headerHeight, bool withMask) {
  Bytes b;
  // The height in the header counts colour rows and mask rows together, so a 2 by 2 image needs 4
  // here.
  b.u32(40).i32(2).i32(headerHeight).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  // Two pixels take 6 bytes, and two more pad the row to 8.
  b.u8(0xFF).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0);     // bottom: blue, black
  b.u8(0).u8(0).u8(0xFF).u8(0).u8(0xFF).u8(0).u8(0).u8(0);  // top: red, green
  if (withMask) {
    // A mask row is one bit per pixel, highest bit first, padded to 4 bytes. The low byte is
    // stored first, so 0x40 marks the second pixel.
    b.u32(0x40);  // bottom row: second pixel transparent
    b.u32(0x80);  // top row: first pixel transparent
  }
  return b.bytes();
}

std::vector<std::byte> groupDirectory(std::uint16_t count, std::uint16_t iconId) {
  Bytes b;
  b.u16(0).u16(1).u16(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    // An entry is 14 bytes and ends with the id of its image. The size 64 is the 40-byte header,
    // 16 bytes of colour and 8 of mask.
    b.u8(2).u8(2).u8(0).u8(0).u16(1).u16(24).u32(64).u16(iconId);
  }
  return b.bytes();
}

std::optional<std::vector<IconImage>> loadHandMade(const std::vector<std::byte>& group,
                                                   const std::vector<std::byte>& image) {
  Bytes res = resFileStart();
  // The image is stored under id 1, so a directory that names any other id points to nothing.
  appendResEntry(res, kResourceTypeIcon, 1, image);
  appendResEntry(res, kResourceTypeGroupIcon, 9, group);
  const std::optional<ResourceFile> file = ResourceFile::parse(res.bytes());
  if (!file) {
    return std::nullopt;
  }
  return loadGroupIcon(*file, 9);
}

TEST(GroupIconTest, HandMadeIconGivesColoursAndMaskTopRowFirst) {
  const auto icon = loadHandMade(groupDirectory(1, 1), tinyIconImage(4, true));
  ASSERT_TRUE(icon.has_value());
  ASSERT_EQ(icon->size(), 1u);
  EXPECT_EQ(icon->front().colour.rgb,
            (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x000000}));
  // The stored bottom row comes second here, so its transparent pixel is the last of the four.
  EXPECT_EQ(icon->front().mask, (std::vector<bool>{true, false, false, true}));
}

TEST(GroupIconTest, BrokenGroupsAndImagesAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::byte> group;
    std::vector<std::byte> image;
  };
  const std::vector<std::byte> goodGroup = groupDirectory(1, 1);
  const std::vector<std::byte> goodImage = tinyIconImage(4, true);
  std::vector<std::byte> cursorGroup = goodGroup;
  // Byte 2 is the low byte of the type: 1 stands for icons and 2 for cursors.
  cursorGroup[2] = std::byte{2};
  const Case cases[] = {
      {"missing RT_ICON entry", groupDirectory(1, 2), goodImage},
      {"no images", groupDirectory(0, 1), goodImage},
      {"not an icon group", cursorGroup, goodImage},
      {"directory cut short", std::vector<std::byte>(goodGroup.begin(), goodGroup.end() - 1),
       goodImage},
      {"mask missing", goodGroup, tinyIconImage(4, false)},
      {"odd double height", goodGroup, tinyIconImage(3, true)},
      {"top-down image", goodGroup, tinyIconImage(-4, true)},
  };
  // Each case pairs one faulty part with one good part, so the refusal can be traced to a single
  // cause.
  for (const Case& c : cases) {
    EXPECT_FALSE(loadHandMade(c.group, c.image).has_value()) << c.name;
  }
  const std::optional<ResourceFile> file = ResourceFile::parse(compiledResBytes());
  ASSERT_TRUE(file.has_value());
  EXPECT_FALSE(loadGroupIcon(*file, 501).has_value()) << "501 is the menu, not an icon";
}

}  // namespace
}  // namespace lundrove::platform::res
