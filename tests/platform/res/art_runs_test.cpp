// The run-length encoded picture of the work screen as the resources hold
// it: no run longer than 254 pixels (Wine draws a 255-pixel absolute run
// wrong), and the very pixels it had when its runs could be 255 long.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/res/resource_file.h"
#include "platform/res/resource_templates.h"
#include "tests/platform/res/resource_test_support.h"

namespace lundrove::platform::res {
namespace {

using testing::compiledResBytes;

std::span<const std::byte> intro2Dib() {
  static const std::optional<ResourceFile> file = ResourceFile::parse(compiledResBytes());
  if (!file) {
    return {};
  }
  const ResourceEntry* entry = file->find(kResourceTypeBitmap, u"INTRO2");
  return entry == nullptr ? std::span<const std::byte>{} : std::span<const std::byte>(entry->data);
}

std::uint32_t u32At(std::span<const std::byte> d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
         static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// The longest run, encoded or absolute, of an RLE8 stream; nullopt when the
// stream ends before its end-of-bitmap escape.
std::optional<int> longestRun(std::span<const std::byte> rle) {
  int longest = 0;
  std::size_t i = 0;
  while (i + 1 < rle.size()) {
    const int count = static_cast<int>(rle[i]);
    const int second = static_cast<int>(rle[i + 1]);
    i += 2;
    if (count > 0) {
      longest = std::max(longest, count);
    } else if (second == 1) {
      return longest;
    } else if (second == 2) {
      i += 2;  // delta
    } else if (second >= 3) {
      longest = std::max(longest, second);
      i += static_cast<std::size_t>(second + (second & 1));
    }
  }
  return std::nullopt;
}

TEST(ArtRunsTest, NoRunOfTheWorkScreenPictureIsLongerThan254Pixels) {
  const std::span<const std::byte> dib = intro2Dib();
  ASSERT_GE(dib.size(), 40u);
  ASSERT_EQ(u32At(dib, 16), kCompressionRle8);
  const std::size_t start = u32At(dib, 0) + std::size_t{4} * u32At(dib, 32);
  const std::size_t length = u32At(dib, 20);
  ASSERT_LE(start + length, dib.size());
  const std::optional<int> longest = longestRun(dib.subspan(start, length));
  ASSERT_TRUE(longest.has_value()) << "the stream has no end-of-bitmap escape";
  EXPECT_LE(*longest, 254);
}

TEST(ArtRunsTest, TheWorkScreenPictureKeepsItsPixels) {
  const std::optional<Bitmap> bitmap = decodeDib(intro2Dib());
  ASSERT_TRUE(bitmap.has_value());
  // FNV-1a over the decoded pixels, top row first, three bytes each.
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint32_t rgb : bitmap->rgb) {
    for (const int shift : {16, 8, 0}) {
      hash = (hash ^ ((rgb >> shift) & 0xFFu)) * 1099511628211ull;
    }
  }
  EXPECT_EQ(bitmap->width * bitmap->height, 480 * 360);
  EXPECT_EQ(hash, 12762921880949447901ull);
}

}  // namespace
}  // namespace lundrove::platform::res
