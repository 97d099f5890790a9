/*
 * Checks ResourceFile on the real compiled .res file and on files put together by hand. The
 * compiled file is parsed once and shared, and tests look entries up in it by type and by number
 * or name. The hand-made files pin down the layout: padding, numbers against names, and the size
 * fields that can lie. The last test cuts the compiled file at many places and compares what still
 * parses with the full list of entries.
 */
#include "platform/res/resource_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "tests/platform/res/resource_test_support.h"

namespace lundrove::platform::res {
namespace {

using testing::appendResEntry;
using testing::Bytes;
using testing::compiledResBytes;
using testing::resFileStart;

// Parses on the first call and keeps the result, so references and entry pointers taken from it
// stay valid across tests. If parsing failed, each call records a failure and returns an empty
// file, so callers get null from find instead of dereferencing an empty optional.
const ResourceFile& compiled() {
  static const std::optional<ResourceFile> file = ResourceFile::parse(compiledResBytes());
  EXPECT_TRUE(file.has_value()) << "the compiled .res does not parse";
  static const ResourceFile empty;
  return file ? *file : empty;
}

TEST(ResourceFileTest, CompiledFileHoldsEveryResourceLanguageNeutral) {
  const ResourceFile& file = compiled();
  EXPECT_NE(file.find(kResourceTypeGroupIcon, 500), nullptr);
  EXPECT_NE(file.find(kResourceTypeMenu, 501), nullptr);
  EXPECT_NE(file.find(kResourceTypeDialog, 400), nullptr);
  for (const char16_t* name : {u"INTRO", u"INTRO2", u"C0", u"C1", u"C2", u"C3", u"C4", u"C5", u"C6",
                               u"C7", u"C8", u"C9"}) {
    EXPECT_NE(file.find(kResourceTypeBitmap, name), nullptr) << "bitmap missing";
  }
  for (const ResourceEntry& entry : file.entries()) {
    EXPECT_EQ(entry.language, 0);
  }
}

TEST(ResourceFileTest, FindMatchesTypeAndNumberOrNameWithoutCase) {
  const ResourceFile& file = compiled();
  const ResourceEntry* upper = file.find(kResourceTypeBitmap, u"INTRO2");
  ASSERT_NE(upper, nullptr);
  // Compares addresses: the other spelling must lead to the very same entry, not to one that looks
  // like it.
  EXPECT_EQ(file.find(kResourceTypeBitmap, u"intro2"), upper);
  EXPECT_EQ(file.find(kResourceTypeBitmap, u"Intro2"), upper);
  // INTRO is the beginning of INTRO2, so a match on the prefix alone would show up here; the
  // trailing space further down checks the other direction.
  EXPECT_NE(file.find(kResourceTypeBitmap, u"intro"), upper);
  EXPECT_EQ(file.find(kResourceTypeBitmap, u"INTRO3"), nullptr);
  EXPECT_EQ(file.find(kResourceTypeBitmap, u"INTRO2 "), nullptr);
  EXPECT_EQ(file.find(kResourceTypeMenu, u"INTRO2"), nullptr);  // wrong type
  EXPECT_EQ(file.find(kResourceTypeBitmap, 501), nullptr);      // wrong type
  EXPECT_EQ(file.find(kResourceTypeMenu, 502), nullptr);        // no such number
}

TEST(ResourceFileTest, HandMadeFileKeepsOrderNamesAndData) {
  // The 3 data bytes are padded to 4. The menu entry is found only if the parser skips the
  // padding, and the first entry's data must still come out 3 bytes long.
  Bytes bytes = resFileStart();
  appendResEntry(bytes, kResourceTypeBitmap, 0, {std::byte{1}, std::byte{2}, std::byte{3}},
                 u"PIC");  // odd length: padding follows
  appendResEntry(bytes, kResourceTypeMenu, 7, {std::byte{9}});
  const std::optional<ResourceFile> file = ResourceFile::parse(bytes.bytes());
  ASSERT_TRUE(file.has_value());
  ASSERT_EQ(file->entries().size(), 2u);
  EXPECT_EQ(file->entries()[0].name.name, u"PIC");
  EXPECT_EQ(file->entries()[0].data,
            (std::vector<std::byte>{std::byte{1}, std::byte{2}, std::byte{3}}));
  EXPECT_EQ(file->entries()[1].type, (ResourceId{kResourceTypeMenu, {}}));
  EXPECT_EQ(file->entries()[1].name, (ResourceId{7, {}}));
  // find returns a pointer into entries(), not to a copy, so the result lives no longer than the
  // file.
  EXPECT_EQ(file->find(kResourceTypeMenu, 7), &file->entries()[1]);
  EXPECT_EQ(file->find(kResourceTypeBitmap, u"pic"), &file->entries()[0]);
}

struct MalformedCase {
  const char* name;
  std::vector<std::byte> bytes;
};

// Apart from the empty input, the cases start from well-formed pieces and break one rule; the name
// is printed when a case is wrongly accepted.
std::vector<MalformedCase> malformedCases() {
  std::vector<MalformedCase> cases;
  cases.push_back({"empty input", {}});
  {
    Bytes b;
    appendResEntry(b, kResourceTypeMenu, 1, {std::byte{0}});  // no empty entry first
    cases.push_back({"first entry not the empty one", b.bytes()});
  }
  {
    Bytes b = resFileStart();
    b.u32(0).u32(4);  // header smaller than its own two sizes
    cases.push_back({"header size below 8", b.bytes()});
  }
  {
    // The header claims 4096 bytes where 16 are present.
    Bytes b = resFileStart();
    b.u32(0).u32(0x1000).u16(0xFFFF).u16(2).u16(0xFFFF).u16(1);
    cases.push_back({"header size past the end", b.bytes()});
  }
  {
    Bytes b = resFileStart();
    appendResEntry(b, kResourceTypeMenu, 1,
                   {std::byte{0}, std::byte{0}, std::byte{0}, std::byte{0}});
    std::vector<std::byte> bytes = b.bytes();
    // The opening empty entry takes 32 bytes, so byte 32 is the low byte of the next entry's data
    // size.
    bytes[32] = std::byte{0x40};  // data size 64, only 4 there
    cases.push_back({"data size past the end", bytes});
  }
  {
    // Of the 20 header bytes, 8 are the sizes and 4 the type, which leaves room for A to D. No
    // zero unit comes before the header ends, and the name must not be read on into E and F.
    Bytes b = resFileStart();
    b.u32(0).u32(20).u16(0xFFFF).u16(2).u16('A').u16('B').u16('C').u16('D').u16('E').u16('F');
    cases.push_back({"name without its terminator", b.bytes()});
  }
  {
    // The sizes and the two numbers use 16 of the 20 bytes, leaving 4 for the 16 bytes of fixed
    // fields.
    Bytes b = resFileStart();
    b.u32(0).u32(20).u16(0xFFFF).u16(2).u16(0xFFFF).u16(1).u32(0).u32(0);
    cases.push_back({"header too short for its fields", b.bytes()});
  }
  {
    // The sizes add up: 8 for the sizes, 2 for the type, 4 for the name, 2 of padding and 16 of
    // fixed fields make 32. The type, a text of no letters, is all that is wrong.
    Bytes b = resFileStart();
    b.u32(0).u32(32).u16(0).u16(0xFFFF).u16(1).u16(0).u32(0).u16(0).u16(0).u32(0).u32(0);
    cases.push_back({"empty type name", b.bytes()});
  }
  return cases;
}

TEST(ResourceFileTest, MalformedFilesAreRefused) {
  for (const MalformedCase& c : malformedCases()) {
    EXPECT_FALSE(ResourceFile::parse(c.bytes).has_value()) << c.name;
  }
}

// Every prefix must parse to a prefix of the entries or be refused: cuts are
// tried densely near each entry boundary and sparsely everywhere else.
TEST(ResourceFileTest, TruncatedCompiledFileParsesToFewerEntriesOrFails) {
  const std::vector<std::byte>& bytes = compiledResBytes();
  const std::vector<ResourceEntry>& all = compiled().entries();
  ASSERT_FALSE(all.empty());

  std::set<std::size_t> cuts;
  // Starts behind the opening empty entry, which entries() leaves out, so one step for each listed
  // entry goes through the whole file.
  std::size_t boundary = 32;
  for (std::size_t entry = 0; entry < all.size(); ++entry) {
    // d stops at boundary because the subtraction is unsigned and would wrap: around 32 the cuts
    // go down to 0 and no further.
    for (std::size_t d = 0; d < 80 && d <= boundary; ++d) {
      cuts.insert(boundary - d);
    }
    for (std::size_t d = 1; d < 80; ++d) {
      cuts.insert(boundary + d);
    }
    // Step over this entry: read its sizes from the file itself.
    const auto at = [&](std::size_t i) { return std::to_integer<std::size_t>(bytes[i]); };
    // The sizes are little-endian, and the shifts bind tighter than the ors. Reading them here
    // keeps the cuts independent of the parser under test.
    const std::size_t dataSize =
        at(boundary) | at(boundary + 1) << 8 | at(boundary + 2) << 16 | at(boundary + 3) << 24;
    const std::size_t headerSize =
        at(boundary + 4) | at(boundary + 5) << 8 | at(boundary + 6) << 16 | at(boundary + 7) << 24;
    // Rounds up to the next multiple of 4: a header of 32 and 3 data bytes give 38 / 4 * 4 = 36.
    boundary += (headerSize + dataSize + 3) / 4 * 4;
  }
  // The odd step lets the cuts fall on all four alignments.
  for (std::size_t n = 0; n < bytes.size(); n += 997) {
    cuts.insert(n);
  }
  std::size_t parsedCuts = 0;
  for (std::size_t n : cuts) {
    // The windows around the last boundaries reach beyond the file, and the uncut file is no
    // truncation.
    if (n >= bytes.size()) {
      continue;
    }
    const std::optional<ResourceFile> file =
        ResourceFile::parse(std::span<const std::byte>(bytes).first(n));
    if (!file) {
      continue;
    }
    ++parsedCuts;
    // A cut must cost at least one entry. Being fatal, the check also keeps all[i] below in range.
    ASSERT_LT(file->entries().size(), all.size()) << "cut at " << n;
    for (std::size_t i = 0; i < file->entries().size(); ++i) {
      EXPECT_EQ(file->entries()[i].name, all[i].name) << "cut at " << n;
      EXPECT_EQ(file->entries()[i].data, all[i].data) << "cut at " << n;
    }
  }
  // Without this the test would pass if the parser refused all cuts.
  EXPECT_GT(parsedCuts, 0u) << "cuts at entry boundaries should parse";
}

}  // namespace
}  // namespace lundrove::platform::res
