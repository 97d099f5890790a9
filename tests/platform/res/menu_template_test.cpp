/*
 * Holds the menu and accelerator parsers to two kinds of input: resource 501 of the compiled .res
 * file and small templates written word by word with Bytes. The two fetching helpers go through
 * ResourceFile to get raw resource bytes, which the tests hand to a parser and compare with
 * literal expectations. Truncated and malformed input has to come back as an empty optional. One
 * accelerator test reads the menu as well, so the key texts shown there and the key table cannot
 * drift apart unnoticed.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/res/resource_file.h"
#include "platform/res/resource_templates.h"
#include "tests/platform/res/resource_test_support.h"

namespace lundrove::platform::res {
namespace {

using testing::Bytes;
using testing::compiledResBytes;
using testing::utf16;

// An empty vector stands both for a .res file that does not parse and for a missing menu 501. The
// bytes are returned by value because the entry belongs to the local file and dies with it.
std::vector<std::byte> compiledMenu() {
  const std::optional<ResourceFile> file = ResourceFile::parse(compiledResBytes());
  if (!file) {
    return {};
  }
  const ResourceEntry* entry = file->find(kResourceTypeMenu, 501);
  return entry != nullptr ? entry->data : std::vector<std::byte>{};
}

struct ExpectedItem {
  std::uint16_t id;  // 0: separator
  const char* text;  // Windows-1252
  bool grayed;
};

struct ExpectedPopup {
  const char* text;
  std::vector<ExpectedItem> items;
};

// The first text is split after \xE9 because a hex escape takes in all hex digits that follow it:
// unsplit, the e of "er" would become part of the escape.
const std::vector<ExpectedPopup> kMenu501 = {
    {"&Fichier",
     {{502,
       "&Cr\xE9"
       "er un PAK\tCtrl+N",
       false},
      {503, "&Ouvrir un PAK\tCtrl+O", false},
      {504, "&Fermer le PAK\tCtrl+W", true},
      {0, "", false},
      {505, "&Quitter\tCtrl+Q", false}}},
    {"&?", {{506, "&A Propos...", false}}},
};

TEST(MenuTemplateTest, Menu501HoldsThePopupsItemsAndStates) {
  const std::optional<MenuTemplate> menu = parseMenuTemplate(compiledMenu());
  ASSERT_TRUE(menu.has_value());
  ASSERT_EQ(menu->items.size(), kMenu501.size());
  // The sizes are asserted before both loops, since a shorter parsed menu would otherwise be
  // indexed past its end.
  for (std::size_t p = 0; p < kMenu501.size(); ++p) {
    const MenuItem& popup = menu->items[p];
    const ExpectedPopup& want = kMenu501[p];
    EXPECT_TRUE(popup.isPopup()) << want.text;
    EXPECT_EQ(popup.text, utf16(want.text));
    EXPECT_EQ(popup.flags & kMenuFlagGrayed, 0);
    ASSERT_EQ(popup.children.size(), want.items.size()) << want.text;
    for (std::size_t i = 0; i < want.items.size(); ++i) {
      const MenuItem& item = popup.children[i];
      const ExpectedItem& w = want.items[i];
      // Names the item in a failure of the checks below; for the separator the trace is empty
      // text.
      SCOPED_TRACE(w.text);
      EXPECT_FALSE(item.isPopup());
      EXPECT_EQ(item.id, w.id);
      EXPECT_EQ(item.text, utf16(w.text));
      EXPECT_EQ(item.isSeparator(), w.id == 0);
      EXPECT_EQ((item.flags & kMenuFlagGrayed) != 0, w.grayed);
    }
  }
  // The accented letter is stored as its Unicode character.
  EXPECT_EQ(menu->items[0].children[0].text[3], u'\u00E9');
}

TEST(MenuTemplateTest, NestedPopupsAndHeaderOffset) {
  Bytes b;
  b.u16(0).u16(2).u16(0);  // version 0, two extra header bytes
  // The end flag closes the level its item stands on, not the items below it. Top ends the top
  // level yet still has children; Sub lacks the flag, so After follows as its sibling; Deep closes
  // Sub's list and After closes Top's.
  b.u16(kMenuFlagPopup | kMenuFlagEnd).text(u"Top");
  b.u16(kMenuFlagPopup).text(u"Sub");
  b.u16(kMenuFlagEnd).u16(7).text(u"Deep");
  b.u16(kMenuFlagEnd | kMenuFlagGrayed).u16(8).text(u"After");
  const std::optional<MenuTemplate> menu = parseMenuTemplate(b.bytes());
  ASSERT_TRUE(menu.has_value());
  ASSERT_EQ(menu->items.size(), 1u);
  ASSERT_EQ(menu->items[0].children.size(), 2u);
  // at(0) throws if Sub came back without children, where [] would read outside the vector.
  EXPECT_EQ(menu->items[0].children[0].children.at(0).id, 7);
  EXPECT_EQ(menu->items[0].children[1].text, u"After");
  EXPECT_TRUE((menu->items[0].children[1].flags & kMenuFlagGrayed) != 0);
}

TEST(MenuTemplateTest, TruncatedOrMalformedTemplatesAreRefused) {
  const std::vector<std::byte> data = compiledMenu();
  ASSERT_FALSE(data.empty());
  // Runs from 0 bytes to one short of the whole. The check above keeps the loop from passing
  // without a single round.
  for (std::size_t n = 0; n < data.size(); ++n) {
    EXPECT_FALSE(parseMenuTemplate(std::span<const std::byte>(data).first(n)).has_value())
        << "prefix of " << n << " bytes";
  }
  // The rest is well formed, one last item with id 1 and a text, so the version word 1 is what
  // gets it refused.
  Bytes wrongVersion;
  wrongVersion.u16(1).u16(0).u16(kMenuFlagEnd).u16(1).text(u"x");
  EXPECT_FALSE(parseMenuTemplate(wrongVersion.bytes()).has_value());

  // The whole template is 12 bytes long, so an offset of 100 leads outside it.
  Bytes offsetPastEnd;
  offsetPastEnd.u16(0).u16(100).u16(kMenuFlagEnd).u16(1).text(u"x");
  EXPECT_FALSE(parseMenuTemplate(offsetPastEnd.bytes()).has_value());

  Bytes tooDeep;  // popups nested without end: refused, not followed forever
  tooDeep.u16(0).u16(0);
  // Each popup is the last of its level and the item after the loop closes the innermost one. The
  // template is therefore complete, and its depth is the one ground for refusing it.
  for (int i = 0; i < 1000; ++i) {
    tooDeep.u16(kMenuFlagPopup | kMenuFlagEnd).text(u"p");
  }
  tooDeep.u16(kMenuFlagEnd).u16(1).text(u"x");
  EXPECT_FALSE(parseMenuTemplate(tooDeep.bytes()).has_value());
}

std::vector<std::byte> compiledAccelerators() {
  const std::optional<ResourceFile> file = ResourceFile::parse(compiledResBytes());
  if (!file) {
    return {};
  }
  const ResourceEntry* entry = file->find(kResourceTypeAccelerator, 501);
  return entry != nullptr ? entry->data : std::vector<std::byte>{};
}

// Every key shown beside a menu item is in the accelerator table with the
// item's command, and the table has no other key.
TEST(AcceleratorTableTest, Table501HoldsTheKeysTheMenuShows) {
  const std::optional<std::vector<Accelerator>> table =
      parseAcceleratorTable(compiledAccelerators());
  ASSERT_TRUE(table.has_value());
  constexpr std::uint16_t kCtrlKey = kAccelVirtualKey | kAccelControl;
  const std::vector<Accelerator> expected = {
      {kCtrlKey, 'N', 502}, {kCtrlKey, 'O', 503}, {kCtrlKey, 'W', 504}, {kCtrlKey, 'Q', 505}};
  // Compares order and count too. The last key is expected without kAccelEnd: the parser uses that
  // bit to stop and does not hand it on.
  EXPECT_EQ(*table, expected);

  const std::optional<MenuTemplate> menu = parseMenuTemplate(compiledMenu());
  ASSERT_TRUE(menu.has_value());
  for (const Accelerator& key : *table) {
    // For the key N this is a tab followed by "Ctrl+N", which has to end the text of item 502.
    const std::u16string shown = u"\tCtrl+" + std::u16string(1, static_cast<char16_t>(key.key));
    bool found = false;
    for (const MenuItem& item : menu->items[0].children) {
      found = found || (item.id == key.id && item.text.ends_with(shown));
    }
    EXPECT_TRUE(found) << "command " << key.id;
  }
}

TEST(AcceleratorTableTest, EndsAtTheEntryMarkedLastAndRefusesAShortTable) {
  // An entry is four words, 8 bytes: flags, key, command and a filler. The second one carries the
  // end bit together with Alt and comes back with Alt alone.
  Bytes b;
  b.u16(kAccelVirtualKey | kAccelShift).u16(0x70).u16(7).u16(0);
  b.u16(kAccelEnd | kAccelAlt).u16('x').u16(8).u16(0);
  b.u16(kAccelVirtualKey).u16('Z').u16(9).u16(0);  // after the end: not read
  const std::optional<std::vector<Accelerator>> table = parseAcceleratorTable(b.bytes());
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(*table, (std::vector<Accelerator>{{kAccelVirtualKey | kAccelShift, 0x70, 7},
                                              {kAccelAlt, 'x', 8}}));

  const std::vector<std::byte> data = compiledAccelerators();
  // Four entries of 8 bytes. A cut at 24 leaves three whole entries but none marked last, and that
  // must be refused as well.
  ASSERT_EQ(data.size(), 32u);
  for (std::size_t n = 0; n < data.size(); ++n) {
    EXPECT_FALSE(parseAcceleratorTable(std::span<const std::byte>(data).first(n)).has_value())
        << "prefix of " << n << " bytes";
  }
}

}  // namespace
}  // namespace lundrove::platform::res
