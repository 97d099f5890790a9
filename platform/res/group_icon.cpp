/*
 * Loads all images of an icon group from a parsed resource file. loadGroupIcon walks the group's
 * directory, finds each icon entry by number and passes its bytes to decodeIconImage, which
 * decodes the colour picture and then reads the mask from the offset where the colour pixels
 * ended. The images keep directory order, and one that is missing or cannot be decoded fails the
 * whole load.
 */
#include <array>

#include "platform/res/byte_reader.h"
#include "platform/res/dib_decoder.h"
#include "platform/res/resource_file.h"
#include "platform/res/resource_templates.h"

namespace lundrove::platform::res {
namespace {

constexpr std::uint16_t kIconType = 1;

// The 1-bit AND mask after an icon's colour pixels, bottom row first.
bool readMask(std::span<const std::byte> data, std::size_t start, int width, int height,
              std::vector<bool>& out) {
  const std::size_t stride = dibRowStride(width, 1);
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  // Testing start first keeps the unsigned subtraction from wrapping.
  if (start > data.size() || stride * h > data.size() - start) {
    return false;
  }
  out.assign(w * h, false);
  for (std::size_t stored = 0; stored < h; ++stored) {
    const std::span<const std::byte> row = data.subspan(start + stored * stride, stride);
    const std::size_t y = h - 1 - stored;
    for (std::size_t x = 0; x < w; ++x) {
      const auto bits = std::to_integer<unsigned>(row[x / 8]);
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 with 0x80 >> 2 = 0x20.
      out[y * w + x] = (bits & (0x80u >> (x % 8))) != 0;
    }
  }
  return true;
}

std::optional<IconImage> decodeIconImage(std::span<const std::byte> data) {
  constexpr std::array<std::byte, 4> kPngStart{std::byte{0x89}, std::byte{'P'}, std::byte{'N'},
                                               std::byte{'G'}};
  // The size test guards std::equal, which would otherwise read past data shorter than four bytes.
  if (data.size() >= kPngStart.size() &&
      std::equal(kPngStart.begin(), kPngStart.end(), data.begin())) {
    return std::nullopt;  // compressed icon images are not used by this program
  }
  std::optional<DecodedDib> colour = decodeDibImage(data, true);
  if (!colour) {
    return std::nullopt;
  }
  IconImage image;
  image.colour = std::move(colour->bitmap);
  // Uses the decoded picture's dimensions, where the height is already halved, so mask and colours
  // match pixel for pixel.
  if (!readMask(data, colour->end, image.colour.width, image.colour.height, image.mask)) {
    return std::nullopt;
  }
  return image;
}

}  // namespace

std::optional<std::vector<IconImage>> loadGroupIcon(const ResourceFile& file,
                                                    std::uint16_t groupId) {
  const ResourceEntry* group = file.find(kResourceTypeGroupIcon, groupId);
  if (group == nullptr) {
    return std::nullopt;
  }
  ByteReader reader(group->data);
  std::uint16_t reserved = 0, type = 0, count = 0;
  if (!reader.u16(reserved) || !reader.u16(type) || !reader.u16(count) || reserved != 0 ||
      type != kIconType || count == 0) {
    return std::nullopt;
  }
  std::vector<IconImage> images;
  for (std::uint16_t i = 0; i < count; ++i) {
    // width, height, colour count, reserved, planes, bit count, size, then the RT_ICON number
    std::uint16_t iconId = 0;
    // An entry takes 14 bytes. The directory's own size and depth are passed over because the
    // image's DIB header supplies them.
    if (!reader.skip(12) || !reader.u16(iconId)) {
      return std::nullopt;
    }
    const ResourceEntry* icon = file.find(kResourceTypeIcon, iconId);
    if (icon == nullptr) {
      return std::nullopt;
    }
    std::optional<IconImage> image = decodeIconImage(icon->data);
    if (!image) {
      return std::nullopt;
    }
    images.push_back(std::move(*image));
  }
  return images;
}

}  // namespace lundrove::platform::res
