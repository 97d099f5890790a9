#include "system/win1252.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lundrove::system {
namespace {

constexpr unsigned char kUndefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool isUndefined(unsigned b) {
  for (const unsigned char u : kUndefined) {
    if (u == b) {
      return true;
    }
  }
  return false;
}

TEST(Win1252, EveryDefinedByteRoundTripsThroughItsCodePointAndUtf8) {
  for (unsigned b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const auto byte = static_cast<unsigned char>(b);
    const std::optional<char32_t> cp = win1252ToCodePoint(byte);
    if (isUndefined(b)) {
      EXPECT_FALSE(cp.has_value());
      EXPECT_FALSE(win1252ToUtf8(std::string(1, static_cast<char>(byte))).has_value());
      continue;
    }
    ASSERT_TRUE(cp.has_value());
    EXPECT_EQ(codePointToWin1252(*cp), byte);
    const std::string one(1, static_cast<char>(byte));
    const std::optional<std::string> utf8 = win1252ToUtf8(one);
    ASSERT_TRUE(utf8.has_value());
    EXPECT_EQ(utf8ToWin1252(*utf8), one);
  }
}

TEST(Win1252, KnownCharactersMapToTheirCodePoints) {
  const struct {
    unsigned char byte;
    char32_t codePoint;
  } cases[] = {
      {0x41, U'A'},      {0x80, U'\u20AC'}, {0x82, U'\u201A'}, {0x8A, U'\u0160'}, {0x8C, U'\u0152'},
      {0x8E, U'\u017D'}, {0x91, U'\u2018'}, {0x96, U'\u2013'}, {0x99, U'\u2122'}, {0x9F, U'\u0178'},
      {0xA0, U'\u00A0'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(win1252ToCodePoint(c.byte), c.codePoint);
  }
}

TEST(Win1252, TextConversionsBothWays) {
  EXPECT_EQ(win1252ToUtf8("Block inutilis\xE9 \x80"), "Block inutilis\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(utf8ToWin1252("Cr\xC3\xA9"
                          "er \xE2\x80\x9C"),
            "Cr\xE9"
            "er \x93");
  EXPECT_EQ(win1252ToUtf8(""), "");
  // A byte outside ASCII at either end of a run of ASCII, and an undefined
  // byte after a long one.
  EXPECT_EQ(win1252ToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(win1252ToUtf8("out/data/file.bin\xFF"), "out/data/file.bin\xC3\xBF");
  EXPECT_EQ(win1252ToUtf8("out/data/file.bin"), "out/data/file.bin");
  EXPECT_FALSE(win1252ToUtf8("out/data/file.bin\x81").has_value());
  EXPECT_FALSE(win1252ToUtf8("\x9D/ok").has_value());
}

TEST(Win1252, Utf8ThatIsInvalidOrOutsideTheCharacterSetIsRefused) {
  const char* const cases[] = {
      "\xC3",              // cut sequence
      "\xC3\x28",          // bad continuation
      "\xC0\xA9",          // overlong
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",              // not a lead byte
      "\xE2\x82",          // cut three-byte sequence
      "\xC2\x81",          // U+0081: a control Windows-1252 lacks
      "\xE4\xB8\xAD",      // a CJK character
      "\xF0\x9F\x98\x80",  // an emoji
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(utf8ToWin1252(c).has_value());
  }
}

// The wide-character names of the Windows file calls: every plane both
// ways, surrogate pairs whole, lone surrogates and bad UTF-8 refused.
TEST(Utf16, ConversionsBothWaysAndRefusals) {
  const struct {
    const char* utf8;
    std::u16string utf16;
  } both[] = {
      {"", u""},
      {"caf\xC3\xA9", u"caf\u00E9"},
      {"\xE2\x82\xAC \xC5\x93", u"\u20AC \u0153"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
  };
  for (const auto& c : both) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
  }
  for (const char* bad : {"\xC3", "\xC0\xA9", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(utf8ToUtf16(bad).has_value());
  }
  for (const std::u16string& bad : {std::u16string(u"\xD83D"),
                                    std::u16string(u"\xDE00"
                                                   u"a"),
                                    std::u16string(u"a\xD83D"
                                                   u"b")}) {
    EXPECT_FALSE(utf16ToUtf8(bad).has_value());
  }
}

TEST(Win1252, TheFirstCharacterItLacksIsNamed) {
  const struct {
    const char* name;
    std::string text;
    std::optional<std::string> lacking;
  } cases[] = {
      {"all in the set", "caf\xC3\xA9.txt", std::nullopt},
      {"Greek", "\xCE\xA9.txt", "\xCE\xA9"},
      {"Polish after a set letter", "\xC3\xA9\xC5\x82x", "\xC5\x82"},
      {"Chinese", "a\xE6\xBC\xA2\xCE\xA9", "\xE6\xBC\xA2"},
      {"outside the plane", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"undefined-byte control", "a\xC2\x81", "\xC2\x81"},
      {"no UTF-8", "a\xE9", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firstCharacterNotInWin1252(c.text), c.lacking) << c.name;
  }
}

// Every capital of the character set has its small letter, through the
// code points: the fold must agree with Unicode on every byte, and leave
// alone what has no small letter (×, ß, digits, undefined bytes).
TEST(Win1252, LowerCaseAgreesWithTheCodePointsOnEveryByte) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const std::string lower = win1252Lower(std::string(1, static_cast<char>(byte)));
    ASSERT_EQ(lower.size(), 1u);
    const std::optional<char32_t> from = win1252ToCodePoint(byte);
    const std::optional<char32_t> to = win1252ToCodePoint(static_cast<unsigned char>(lower[0]));
    if (!from) {
      EXPECT_EQ(lower[0], static_cast<char>(byte)) << "undefined byte " << b;
      continue;
    }
    ASSERT_TRUE(to.has_value()) << b;
    // The capitals of Windows-1252 and their small letters in Unicode.
    const bool capital = (*from >= U'A' && *from <= U'Z') ||
                         (*from >= 0xC0 && *from <= 0xDE && *from != 0xD7) || *from == 0x160 ||
                         *from == 0x152 || *from == 0x17D || *from == 0x178;
    char32_t expected = *from;
    if (capital) {
      expected = *from == 0x178 ? char32_t{0xFF} : (*from < 0x100 ? *from + 0x20 : *from + 1);
    }
    EXPECT_EQ(*to, expected) << "byte " << b;
  }
  EXPECT_EQ(win1252Lower("Maps\\\xC9T\xC9.BSP"), "maps\\\xe9t\xe9.bsp");
}

}  // namespace
}  // namespace lundrove::system
