/*
 * Checks the parser for extended dialog templates against two inputs. The compiled dialog 400 is
 * compared field by field with a table, while a template built by hand takes the branches that
 * dialog does not use. Both are then cut at every shorter length, and copies of the compiled one
 * are altered, to show that a damaged template gives no result at all instead of a partial one.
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

// Style bits, as the dialog and its controls must carry them.
constexpr std::uint32_t kWsPopup = 0x80000000;
constexpr std::uint32_t kWsChild = 0x40000000;
constexpr std::uint32_t kWsVisible = 0x10000000;
constexpr std::uint32_t kWsCaption = 0x00C00000;
// This is also one of the two bits in kWsCaption, so it cannot by itself tell a border from a
// caption.
constexpr std::uint32_t kWsBorder = 0x00800000;
constexpr std::uint32_t kWsSysMenu = 0x00080000;
constexpr std::uint32_t kWsTabStop = 0x00010000;
constexpr std::uint32_t kDsModalFrame = 0x0080;
constexpr std::uint32_t kDsSetFont = 0x0040;
constexpr std::uint32_t kDs3dLook = 0x0004;
constexpr std::uint32_t kDsCenter = 0x0800;
constexpr std::uint32_t kSsCenter = 0x0001;
// The value is zero, so it adds no bit and only names the button kind in the table.
constexpr std::uint32_t kBsPushButton = 0x0000;
// The value equals kDsModalFrame: the low 16 bits of a style mean something different for each
// window class.
constexpr std::uint32_t kEsAutoHScroll = 0x0080;

// A missing file or entry gives an empty vector. The parser refuses that, so the calling test
// fails at its own assertion. The data is copied out because the entry goes away with the local
// file.
std::vector<std::byte> compiledDialog() {
  const std::optional<ResourceFile> file = ResourceFile::parse(compiledResBytes());
  if (!file) {
    return {};
  }
  const ResourceEntry* entry = file->find(kResourceTypeDialog, 400);
  return entry != nullptr ? entry->data : std::vector<std::byte>{};
}

// Positions and sizes are in dialog units, which depend on the font, and not in pixels.
struct ExpectedControl {
  std::uint32_t id;
  std::uint16_t classAtom;
  const char* text;
  std::uint32_t style;
  std::int16_t x, y, cx, cy;
};

// Controls are matched by position, so the order of the rows matters. In Windows it is also the
// tab order: the edit field comes last although it lies above the buttons, at y 15 against 33.
const ExpectedControl kControls[] = {
    {401, kClassAtomStatic, "&Extraire vers...", kWsChild | kWsVisible | kSsCenter, 10, 5, 50, 12},
    {402, kClassAtomButton, "&Valider", kWsChild | kWsVisible | kWsTabStop | kBsPushButton, 12, 33,
     40, 15},
    {403, kClassAtomButton, "&Annuler", kWsChild | kWsVisible | kWsTabStop | kBsPushButton, 72, 33,
     40, 15},
    {404, kClassAtomEdit, "C:\\", kWsChild | kWsVisible | kWsBorder | kWsTabStop | kEsAutoHScroll,
     12, 15, 100, 12},
};

TEST(DialogTemplateTest, Dialog400HasItsExactStyleGeometryAndFont) {
  const std::optional<DialogTemplate> dialog = parseDialogTemplateEx(compiledDialog());
  ASSERT_TRUE(dialog.has_value());
  // The whole value is compared, so an additional bit fails just as a missing one does. The bits
  // add up to 0x90C808C4.
  EXPECT_EQ(dialog->style, kWsPopup | kWsVisible | kWsCaption | kWsSysMenu | kDsModalFrame |
                               kDsSetFont | kDs3dLook | kDsCenter);
  EXPECT_EQ(dialog->exStyle, 0u);
  EXPECT_EQ(dialog->helpId, 0u);
  EXPECT_EQ(dialog->x, 0);
  EXPECT_EQ(dialog->y, 0);
  EXPECT_EQ(dialog->cx, 126);
  EXPECT_EQ(dialog->cy, 55);
  EXPECT_EQ(dialog->caption, u"Lundrove Version 1.0");
  // Menu and window class can each be given by name or by number; an empty name together with
  // number 0 means there is none.
  EXPECT_TRUE(dialog->menu.empty());
  EXPECT_EQ(dialog->menuId, 0);
  EXPECT_TRUE(dialog->windowClass.empty());
  EXPECT_EQ(dialog->windowClassAtom, 0);
  // The font fields are there because the style has kDsSetFont; without that bit they are absent
  // from the data.
  EXPECT_EQ(dialog->pointSize, 8);
  EXPECT_EQ(dialog->weight, 0);
  EXPECT_EQ(dialog->italic, 0);
  EXPECT_EQ(dialog->charset, 0);
  EXPECT_EQ(dialog->typeface, u"MS Sans Serif");
}

TEST(DialogTemplateTest, Dialog400ControlsInTemplateOrder) {
  const std::optional<DialogTemplate> dialog = parseDialogTemplateEx(compiledDialog());
  ASSERT_TRUE(dialog.has_value());
  // Stops the test before the loop could index past a shorter control list.
  ASSERT_EQ(dialog->controls.size(), std::size(kControls));
  for (std::size_t i = 0; i < std::size(kControls); ++i) {
    const DialogControl& c = dialog->controls[i];
    const ExpectedControl& w = kControls[i];
    SCOPED_TRACE(w.text);
    EXPECT_EQ(c.id, w.id);
    EXPECT_EQ(c.classAtom, w.classAtom);
    EXPECT_TRUE(c.className.empty());
    EXPECT_EQ(c.text, utf16(w.text));
    EXPECT_EQ(c.style, w.style);
    EXPECT_EQ(c.exStyle, 0u);
    EXPECT_EQ(c.helpId, 0u);
    EXPECT_EQ(c.x, w.x);
    EXPECT_EQ(c.y, w.y);
    EXPECT_EQ(c.cx, w.cx);
    EXPECT_EQ(c.cy, w.cy);
    EXPECT_TRUE(c.extraData.empty());
  }
}

// A template with every variant: a menu and class by number, no font, a
// control class by name, a control text by number, extra data.
Bytes handMadeDialog() {
  Bytes b;
  // The head is version 1, signature 0xFFFF, help id, extended style, style and the number of
  // controls. The style leaves out kDsSetFont, so the controls follow the title directly.
  b.u16(1).u16(0xFFFF).u32(5).u32(0x100).u32(kWsPopup).u16(2);
  // The cast leaves 0xFFFD in the low 16 bits, which the parser has to read as a signed -3.
  b.u16(static_cast<unsigned>(-3)).u16(4).u16(50).u16(60);
  b.u16(0xFFFF).u16(77);  // menu 77
  b.u16(0xFFFF).u16(12);  // class atom 12
  b.text(u"T");
  // A control starts on a multiple of 4 bytes. The head ends at byte 38 after the terminated
  // title, so two bytes of padding put this control at 40.
  b.align(4).u32(0).u32(0).u32(kWsChild).u16(1).u16(2).u16(3).u16(4).u32(0x12345678);
  // A class by name is followed by a text by number, then a count of 3 and that many extra bytes.
  // They end at byte 89, so the next control has to skip to 92.
  b.text(u"MyClass").u16(0xFFFF).u16(9).u16(3).u8(0xAA).u8(0xBB).u8(0xCC);
  b.align(4).u32(0).u32(0).u32(kWsChild).u16(0).u16(0).u16(1).u16(1).u32(2);
  // The empty text takes one zero word, and the second zero says that no extra data follows.
  b.u16(0xFFFF).u16(kClassAtomListBox).u16(0).u16(0);
  return b;
}

TEST(DialogTemplateTest, HandMadeTemplateWithNumbersNamesAndExtraData) {
  const std::optional<DialogTemplate> dialog = parseDialogTemplateEx(handMadeDialog().bytes());
  ASSERT_TRUE(dialog.has_value());
  EXPECT_EQ(dialog->helpId, 5u);
  EXPECT_EQ(dialog->exStyle, 0x100u);
  EXPECT_EQ(dialog->x, -3);
  EXPECT_EQ(dialog->menuId, 77);
  EXPECT_EQ(dialog->windowClassAtom, 12);
  EXPECT_EQ(dialog->caption, u"T");
  EXPECT_TRUE(dialog->typeface.empty());  // no DS_SETFONT: no font fields
  ASSERT_EQ(dialog->controls.size(), 2u);
  EXPECT_EQ(dialog->controls[0].id, 0x12345678u);
  EXPECT_EQ(dialog->controls[0].className, u"MyClass");
  // A class given by name leaves the atom at 0, so a reader can tell the two forms apart.
  EXPECT_EQ(dialog->controls[0].classAtom, 0);
  EXPECT_EQ(dialog->controls[0].textId, 9);
  EXPECT_EQ(dialog->controls[0].extraData,
            (std::vector<std::byte>{std::byte{0xAA}, std::byte{0xBB}, std::byte{0xCC}}));
  EXPECT_EQ(dialog->controls[1].classAtom, kClassAtomListBox);
  EXPECT_TRUE(dialog->controls[1].text.empty());
}

TEST(DialogTemplateTest, TruncatedOrMalformedTemplatesAreRefused) {
  for (const std::vector<std::byte>& data : {compiledDialog(), handMadeDialog().bytes()}) {
    ASSERT_FALSE(data.empty());
    // Lengths run from 0 to one byte short of the full size, so even the last byte must be
    // required.
    for (std::size_t n = 0; n < data.size(); ++n) {
      EXPECT_FALSE(parseDialogTemplateEx(std::span<const std::byte>(data).first(n)).has_value())
          << "prefix of " << n << " bytes";
    }
  }
  std::vector<std::byte> notExtended = compiledDialog();
  ASSERT_GE(notExtended.size(), 4u);
  // Clearing one byte turns the stored signature into 0xFF00.
  notExtended[2] = std::byte{0};  // signature no longer 0xFFFF
  EXPECT_FALSE(parseDialogTemplateEx(notExtended).has_value());

  std::vector<std::byte> moreControls = compiledDialog();
  // The count follows 2 + 2 + 4 + 4 + 4 = 16 bytes of head, and its low byte comes first.
  moreControls[16] = std::byte{5};  // five controls announced, four present
  EXPECT_FALSE(parseDialogTemplateEx(moreControls).has_value());
}

}  // namespace
}  // namespace lundrove::platform::res
