/*
 * Checks the byte layout of a pak header and directory entry by encoding and decoding known
 * values, and the helpers that test the magic, count records and read an entry's name. Expected
 * bytes are written out by hand, so an encoder and decoder that share the same mistake cannot pass
 * on a round trip alone.
 */
#include "engine/pak_format.h"

#include <gtest/gtest.h>

#include <string>

namespace lundrove::engine {
namespace {

// Values fill from the front and the rest stays zero; the list must not hold more values than
// HeaderBytes has bytes.
HeaderBytes bytesOf(std::initializer_list<unsigned> values) {
  HeaderBytes bytes{};
  std::size_t i = 0;
  for (const unsigned v : values) {
    bytes[i++] = static_cast<std::byte>(v);
  }
  return bytes;
}

TEST(PakFormat, MagicIsComparedByteForByte) {
  const struct {
    std::array<char, 4> magic;
    bool archive;
  } cases[] = {
      {{'P', 'A', 'C', 'K'}, true},      {{'p', 'a', 'c', 'k'}, false},
      {{'P', 'A', 'C', 'k'}, false},     {{'P', 'A', 'C', '\0'}, false},
      {{'\0', '\0', '\0', '\0'}, false}, {{'K', 'C', 'A', 'P'}, false},
  };
  for (const auto& c : cases) {
    // The length is given because the magic has no terminator, and a case may hold NUL bytes that
    // would cut the text short.
    SCOPED_TRACE(std::string(c.magic.data(), 4));
    EXPECT_EQ(hasPakMagic(c.magic), c.archive);
  }
}

TEST(PakFormat, HeaderFieldsAreLittleEndianTwosComplement) {
  const struct {
    HeaderBytes bytes;
    std::int32_t dirOffset;
    std::int32_t dirLength;
  } cases[] = {
      {bytesOf({'P', 'A', 'C', 'K', 12, 0, 0, 0, 64, 0, 0, 0}), 12, 64},
      {bytesOf({'P', 'A', 'C', 'K', 0x78, 0x56, 0x34, 0x12, 0x00, 0x01, 0, 0}), 0x12345678, 256},
      {bytesOf({'P', 'A', 'C', 'K', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80}), -1, INT32_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dirOffset);
    // Lowest byte first: 0x78, 0x56, 0x34, 0x12 gives 0x12345678, and 0, 0, 0, 0x80 sets only the
    // sign bit, so INT32_MIN.
    const PakHeader header = decodeHeader(c.bytes);
    EXPECT_TRUE(hasPakMagic(header.magic));
    EXPECT_EQ(header.dirOffset, c.dirOffset);
    EXPECT_EQ(header.dirLength, c.dirLength);
    EXPECT_EQ(encodeHeader(header), c.bytes);
  }
}

TEST(PakFormat, DirEntryRoundTripsWithFieldsAtTheirOffsets) {
  PakDirEntry entry;
  const std::string name = "maps/start.bsp";
  std::copy(name.begin(), name.end(), entry.name.begin());
  // Four different bytes, so a swapped order would show at kEntryFilePosAt.
  entry.filePos = 0x01020304;
  entry.fileLen = -2;
  const DirEntryBytes bytes = encodeDirEntry(entry);
  EXPECT_EQ(bytes[0], std::byte{'m'});
  EXPECT_EQ(bytes[name.size()], std::byte{0});
  EXPECT_EQ(bytes[kEntryFilePosAt], std::byte{0x04});
  EXPECT_EQ(bytes[kEntryFilePosAt + 3], std::byte{0x01});
  EXPECT_EQ(bytes[kEntryFileLenAt], std::byte{0xFE});
  EXPECT_EQ(bytes[kEntryFileLenAt + 3], std::byte{0xFF});
  const PakDirEntry back = decodeDirEntry(bytes);
  EXPECT_EQ(back.name, entry.name);
  EXPECT_EQ(back.filePos, entry.filePos);
  EXPECT_EQ(back.fileLen, entry.fileLen);
}

TEST(PakFormat, RecordCountDividesTheLengthAsUnsignedDroppingTheRemainder) {
  const struct {
    std::int32_t dirLength;
    std::uint32_t records;
  } cases[] = {
      {0, 0},   {63, 0},        {64, 1},        {70, 1},
      {128, 2}, {512000, 8000}, {512064, 8001}, {-64, 0x03FFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dirLength);
    // 70 / 64 drops 6 and gives 1; -64 is read as 0xFFFFFFC0, which over 64 is 0x03FFFFFF.
    EXPECT_EQ(recordCount(c.dirLength), c.records);
  }
}

TEST(PakFormat, EntryNameStopsAtTheFirstNulOrTheEndOfTheField) {
  PakDirEntry shortName;
  shortName.name[0] = 'a';
  shortName.name[2] = 'b';  // after the terminator: not part of the name
  EXPECT_EQ(entryName(shortName), "a");

  PakDirEntry full;
  full.name.fill('x');
  full.filePos = 0x41414141;  // "AAAA" right behind the name must not show
  EXPECT_EQ(entryName(full), std::string(kNameSize, 'x'));

  EXPECT_EQ(entryName(PakDirEntry{}), "");
}

}  // namespace
}  // namespace lundrove::engine
