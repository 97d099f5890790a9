// Names as the program shows, quotes, stores and matches them.
#include "cli/names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lundrove::cli {
namespace {

TEST(Selects, PatternsAndFoldersPickTheirEntries) {
  const struct {
    const char* operand;
    const char* name;
    bool selected;
  } cases[] = {
      {"maps/start.bsp", "maps/start.bsp", true},
      {"maps/start.bsp", "maps/start.bspx", false},
      {"maps", "maps/start.bsp", true},  // a folder selects what is below it
      {"maps", "maps/e1/m1.bsp", true},
      {"map", "maps/start.bsp", false},
      {"maps/", "maps/start.bsp", false},
      {"*.bsp", "start.bsp", true},
      {"*.bsp", "maps/start.bsp", false},  // * does not cross "/"
      {"maps/*.bsp", "maps/start.bsp", true},
      {"maps/*.bsp", "maps/e1/m1.bsp", false},
      {"maps/*/*.bsp", "maps/e1/m1.bsp", true},
      {"*", "maps/e1/m1.bsp", true},  // the folder maps matches *
      {"m?ps/a", "maps/a", true},
      {"m?ps/a", "m/ps/a", false},  // ? does not match "/"
      {"[ms]aps", "saps", true},
      {"[!m]aps", "maps", false},
      {"[^m]aps", "saps", true},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[]]x", "]x", true},
      {"[x", "[x", true},  // no closing bracket: plain
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy/c", false},
      {"*", "", true},
      {"caf\xE9", "caf\xE9", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operand) + " against " + c.name);
    EXPECT_EQ(selects(c.operand, c.name), c.selected);
  }
}

TEST(StoredNameOf, PathsBecomeStoredNamesOrAreRefused) {
  const struct {
    std::string relative;
    std::string stored;   // empty: refused
    std::string refusal;  // part of the reason
  } cases[] = {
      {"maps/start.bsp", "maps/start.bsp", ""},
      {"./maps//start.bsp", "maps/start.bsp", ""},
      {"caf\xC3\xA9", "caf\xE9", ""},
      {"\xE2\x82\xAC", "\x80", ""},  // the euro sign has a byte
      {std::string(55, 'n'), std::string(55, 'n'), ""},
      {std::string(56, 'n'), "", "longer than 55 bytes"},
      {std::string(27, 'n') + "\xC3\xA9\xC3\xA9", "", ""},  // 29 bytes in Windows-1252
      {"/etc/passwd", "", "absolute"},
      {"a/../b", "", "\"..\""},
      {"\xE6\x97\xA5", "", "holds \"\xE6\x97\xA5\", which Windows-1252 lacks"},
      {"a/\xCE\xA9.txt", "", "holds \"\xCE\xA9\", which Windows-1252 lacks"},
      {"bad\xFF", "", "not valid UTF-8"},
      {"back\\slash", "", "backslash"},
      {"tab\tname", "", "control character"},
      {".", "", "names no file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    const StoredName s = storedNameOf(c.relative);
    if (!c.stored.empty()) {
      EXPECT_EQ(s.name, c.stored);
      EXPECT_EQ(s.refusal, "");
    } else if (!c.refusal.empty()) {
      EXPECT_NE(s.refusal.find(c.refusal), std::string::npos) << s.refusal;
    } else {
      EXPECT_EQ(s.refusal, "");
      EXPECT_EQ(s.name.size(), 29u);
    }
  }
}

TEST(DisplayName, NamesNeverReachTheTerminalRaw) {
  EXPECT_EQ(displayName("maps/caf\xE9"), "maps/caf\xC3\xA9");
  EXPECT_EQ(displayName("a\nb\x1B[2J\x7F"), "a\\nb\\033[2J\\177");
  EXPECT_EQ(displayName("x\x81y\x9D"), "x\\201y\\235");
  EXPECT_EQ(displayName("\x80\x9F"), "\xE2\x82\xAC\xC5\xB8");
  EXPECT_EQ(displayPath("dir/\tx\xC3\xA9"), "dir/\\x09x\xC3\xA9");
}

// A name shown is one that can be told from every other: a backslash that
// starts an escape is itself escaped, as tar shows names.
TEST(DisplayName, NoTwoNamesLookAlike) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"a\\b", "a\\\\b"},
      {"a\\nb", "a\\\\nb"},
      {"a\nb", "a\\nb"},
      {"tab\there", "tab\\there"},
      {std::string("\a\b\f\r\v"), "\\a\\b\\f\\r\\v"},
      {std::string("nul\0x", 5), "nul\\000x"},
      {"\x01\x1F", "\\001\\037"},
      {"\\001", "\\\\001"},
  };
  std::set<std::string> shown;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(displayName(c.name), c.shown);
    EXPECT_TRUE(shown.insert(displayName(c.name)).second);
  }
}

}  // namespace
}  // namespace lundrove::cli
