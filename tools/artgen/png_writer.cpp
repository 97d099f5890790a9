/*
 * Turns an RGBA image into the bytes of a PNG file, held in memory. Rows run from top to bottom
 * through the choice of filter, which needs the unfiltered row above, and are joined into one
 * buffer that zlib packs as a single stream. Signature, header, data and end chunk are then
 * written in that order.
 */
#include "tools/artgen/png_writer.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <span>
#include <utility>

#include "tools/artgen/byte_writer.h"

namespace lundrove::artgen {
namespace {

// Each entry is one byte value run through eight shifts of the bit-reversed polynomial, lowest bit
// first, so crc32 can take a whole byte per lookup.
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

// The length counts the data alone, while the checksum covers type and data, hence the joined
// copy. The closing zero of `type` is not written.
void writeChunk(ByteWriter& out, const char (&type)[5], std::span<const std::uint8_t> data) {
  out.u32BigEndian(static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.append(typed);
  out.u32BigEndian(crc32(typed));
}

// The Paeth predictor of the PNG filters.
std::uint8_t paeth(int left, int up, int upLeft) {
  // With left 10, up 20 and upLeft 15, p is 15, the distances are 5, 5 and 0, and upLeft wins.
  // Ties go to left, then up; decoders use the same order, so changing it would garble the pixels.
  const int p = left + up - upLeft;
  const int pa = std::abs(p - left);
  const int pb = std::abs(p - up);
  const int pc = std::abs(p - upLeft);
  if (pa <= pb && pa <= pc) {
    return static_cast<std::uint8_t>(left);
  }
  return static_cast<std::uint8_t>(pb <= pc ? up : upLeft);
}

// One row filtered with PNG filter `type` (0 none, 1 sub, 2 up, 3 average,
// 4 Paeth), led by its type byte. `previous` is the row above, zeros for the
// first.
std::vector<std::uint8_t> filterRow(int type, std::span<const std::uint8_t> row,
                                    std::span<const std::uint8_t> previous) {
  constexpr std::size_t kPixelBytes = 4;
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(type)};
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int left = i >= kPixelBytes ? row[i - kPixelBytes] : 0;
    const int up = previous[i];
    const int upLeft = i >= kPixelBytes ? previous[i - kPixelBytes] : 0;
    int predicted = 0;
    switch (type) {
      case 1:
        predicted = left;
        break;
      case 2:
        predicted = up;
        break;
      case 3:
        predicted = (left + up) / 2;
        break;
      case 4:
        predicted = paeth(left, up, upLeft);
        break;
      default:
        break;
    }
    // The difference wraps modulo 256, which a decoder undoes by adding: 3 minus a prediction of 5
    // is stored as 254.
    out.push_back(static_cast<std::uint8_t>(row[i] - predicted));
  }
  return out;
}

// The usual choice of filter: the one whose bytes, read as signed, sum to
// the least.
std::vector<std::uint8_t> bestFilteredRow(std::span<const std::uint8_t> row,
                                          std::span<const std::uint8_t> previous) {
  std::vector<std::uint8_t> best;
  long bestCost = 0;
  for (int type = 0; type <= 4; ++type) {
    std::vector<std::uint8_t> candidate = filterRow(type, row, previous);
    long cost = 0;
    // Starts at 1 to leave out the type byte. A stored 254 reads as -2 and costs 2.
    for (std::size_t i = 1; i < candidate.size(); ++i) {
      cost += std::abs(static_cast<int>(static_cast<std::int8_t>(candidate[i])));
    }
    // On equal cost the lower filter number stays.
    if (best.empty() || cost < bestCost) {
      best = std::move(candidate);
      bestCost = cost;
    }
  }
  return best;
}

std::vector<std::uint8_t> deflated(std::span<const std::uint8_t> raw) {
  // Room for the worst case; compress2 then overwrites `size` with the bytes really used.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return {};
  }
  out.resize(size);
  return out;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const RgbaImage& image) {
  std::vector<std::uint8_t> raw;
  std::vector<std::uint8_t> previous(static_cast<std::size_t>(image.width) * 4, 0);
  std::vector<std::uint8_t> row;
  for (int y = 0; y < image.height; ++y) {
    row.clear();
    for (int x = 0; x < image.width; ++x) {
      const Rgba& p = image.at(x, y);
      row.insert(row.end(), {p.r, p.g, p.b, p.a});
    }
    const std::vector<std::uint8_t> filtered = bestFilteredRow(row, previous);
    raw.insert(raw.end(), filtered.begin(), filtered.end());
    // Kept unfiltered, as the filters predict from original bytes and not from stored differences.
    previous = row;
  }
  ByteWriter header;
  header.u32BigEndian(static_cast<std::uint32_t>(image.width));
  header.u32BigEndian(static_cast<std::uint32_t>(image.height));
  header.append(std::array<std::uint8_t, 5>{8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace

  ByteWriter out;
  out.append(std::array<std::uint8_t, 8>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  writeChunk(out, "IHDR", header.bytes());
  const std::vector<std::uint8_t> data = deflated(raw);
  // Even empty input deflates to a few bytes, so an empty vector means failure.
  if (data.empty()) {
    return {};
  }
  writeChunk(out, "IDAT", data);
  writeChunk(out, "IEND", {});
  return out.bytes();
}

}  // namespace lundrove::artgen
