// The list box and the picture controls of the Win32 backend, and the
// program's resources as the system loads them from the executable.
#include "tests/platform/win32/win32_test_support.h"

namespace lundrove::platform::win32 {
namespace {

using ControlTest = Win32PlatformTest;

// Walks one list through a fixed sequence, so each expected index depends on the calls before it.
// After the inserts the lines are zeta.bsp, café.txt, alpha.wav, end.
TEST_F(ControlTest, ListLinesKeepTheirOrderAndTheSelectionFollowsItsLine) {
  const WindowHandle main = makeWindow();
  const WindowHandle list = makeControl(main, "LISTBOX", WS_VSCROLL, 109, {}, WS_EX_CLIENTEDGE);
  ASSERT_TRUE(list);
  EXPECT_EQ(platform->listAdd(list, "zeta.bsp"), 0);
  EXPECT_EQ(platform->listAdd(list, "alpha.wav"), 1);  // unsorted
  EXPECT_EQ(platform->listInsert(list, 1,
                                 "caf\xE9"
                                 ".txt"),
            1);
  // -1 appends, while 5 is refused: with four lines, 4 is the last position a line can be inserted
  // at.
  EXPECT_EQ(platform->listInsert(list, -1, "end"), 3);
  EXPECT_EQ(platform->listInsert(list, 5, "past the end"), LB_ERR);
  EXPECT_EQ(platform->listCount(list), 4);
  EXPECT_EQ(platform->listText(list, 1),
            "caf\xE9"
            ".txt");
  EXPECT_EQ(platform->listText(list, 4), std::nullopt);

  EXPECT_EQ(platform->listSelection(list), -1);
  ASSERT_TRUE(platform->listSetSelection(list, 2));
  // listDelete returns how many lines are left, not an index.
  EXPECT_EQ(platform->listDelete(list, 0), 3);
  EXPECT_EQ(platform->listSelection(list), 1);  // the selected line moved up
  EXPECT_EQ(platform->listDelete(list, 1), 2);
  EXPECT_EQ(platform->listSelection(list), -1);  // and went with its line
  EXPECT_EQ(platform->listDelete(list, 7), LB_ERR);

  ASSERT_TRUE(platform->listSetSelection(list, 0));
  // Clearing counts as success here, although the system's LB_SETCURSEL answers LB_ERR for -1 even
  // when nothing went wrong.
  EXPECT_TRUE(platform->listSetSelection(list, -1));
  EXPECT_EQ(platform->listSelection(list), -1);
  ASSERT_TRUE(platform->listSetSelection(list, 1));
  EXPECT_FALSE(platform->listSetSelection(list, 9));
  EXPECT_EQ(platform->listSelection(list), -1);  // cleared, as the system does
  platform->listReset(list);
  EXPECT_EQ(platform->listCount(list), 0);
  EXPECT_EQ(platform->getWindowText(list).text, "");
}

TEST_F(ControlTest, ThePicturesComeFromTheExecutableWithTheirSizes) {
  struct Case {
    const char* name;
    Size size;
  };
  // c9 is in lower case on purpose: names are found without regard to case.
  const Case cases[] = {
      {"INTRO", {480, 360}}, {"INTRO2", {480, 360}}, {"C0", {6, 10}}, {"c9", {6, 10}}};
  for (const Case& c : cases) {
    const BitmapHandle bitmap = platform->loadBitmap(c.name);
    ASSERT_TRUE(bitmap) << c.name;
    EXPECT_EQ(platform->bitmapSize(bitmap), c.size) << c.name;
  }
  EXPECT_FALSE(platform->loadBitmap("C10"));
  EXPECT_FALSE(platform->loadBitmap(""));
  // An empty handle gives no size at all rather than a size of zero.
  EXPECT_EQ(platform->bitmapSize(BitmapHandle{}), std::nullopt);
  EXPECT_TRUE(platform->loadIcon(500));
  EXPECT_FALSE(platform->loadIcon(499));
}

TEST_F(ControlTest, TheWorkBackgroundDecodesWithItsBlueCaptions) {
  // INTRO2 is run-length encoded: the system decodes it. "Fichier Pak:" is
  // bright blue in rows 11 to 20 from x = 8; the corner is black.
  const BitmapHandle bitmap = platform->loadBitmap("INTRO2");
  ASSERT_TRUE(bitmap);
  const WindowHandle main = makeWindow();
  const WindowHandle picture = makeControl(main, "STATIC", SS_BITMAP);
  (void)platform->setImage(picture, bitmap);
  // Asks the system's control rather than the backend, so the pixels read are those of the bitmap
  // on show. The control keeps it, and the test does not delete it.
  const auto bits =
      reinterpret_cast<HBITMAP>(SendMessageW(backend.hwnd(picture), STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(bits, nullptr);
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HGDIOBJ old = SelectObject(memory, bits);
  int blue = 0;
  for (int y = 11; y <= 20; ++y) {
    for (int x = 8; x < 80; ++x) {
      const COLORREF colour = GetPixel(memory, x, y);
      // The region has 10 rows of 72 pixels. Counting one exact red and blue value and asking for
      // more than 40 hits finds the letters without fixing their shapes. A failed GetPixel returns
      // all bits set, whose red is 255, so it is not counted.
      if (GetRValue(colour) == 33 && GetBValue(colour) == 255)
        ++blue;
    }
  }
  const COLORREF corner = GetPixel(memory, 0, 0);
  // The bitmap has to leave the memory context before that is deleted, since a bitmap can be
  // selected into one context at a time.
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  EXPECT_GT(blue, 40);
  // The mask keeps the three colour bytes. A failed read would leave 0xFFFFFF and not pass for
  // black.
  EXPECT_EQ(corner & 0xFFFFFFu, 0u);
}

// setImage returns the picture shown before the call, so each result below tells the state left by
// the step above it.
TEST_F(ControlTest, APictureControlShowsOnePictureAtATime) {
  const WindowHandle main = makeWindow();
  const WindowHandle cell = makeControl(main, "STATIC", SS_BITMAP);
  const WindowHandle label = makeControl(main, "STATIC", SS_LEFT, 0, "texte");
  const BitmapHandle c0 = platform->loadBitmap("C0");
  const BitmapHandle intro = platform->loadBitmap("INTRO");
  EXPECT_FALSE(platform->setImage(cell, c0));  // none before
  EXPECT_EQ(platform->image(cell), c0);
  EXPECT_EQ(platform->setImage(cell, intro), c0);
  EXPECT_EQ(platform->clientSize(cell), (Size{480, 360}));  // it takes the picture's size
  // An empty handle takes the picture away; the STM_GETIMAGE check confirms that the system's
  // control has let go of it too.
  EXPECT_EQ(platform->setImage(cell, BitmapHandle{}), intro);
  EXPECT_FALSE(platform->image(cell));
  EXPECT_EQ(SendMessageW(backend.hwnd(cell), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  // The empty result is the earlier state, nothing shown, and not an error mark for the unknown
  // handle.
  EXPECT_EQ(platform->setImage(cell, BitmapHandle{777}), BitmapHandle{});  // unknown: removed
  // Only a picture control shows pictures.
  EXPECT_FALSE(platform->setImage(label, c0));
  EXPECT_FALSE(platform->image(label));
}

// enableMenuItem returns the state before the change, so its results continue from those of
// menuItemState. Item 504 starts grayed because the template says so.
TEST_F(ControlTest, MenuItemsAreGrayedAndEnabledByCommand) {
  const WindowHandle main = makeWindow();
  const MenuHandle menu = platform->loadMenu(501);
  ASSERT_TRUE(menu);
  EXPECT_FALSE(platform->loadMenu(502));
  ASSERT_TRUE(platform->setMenu(main, menu));
  EXPECT_EQ(platform->menuItemState(menu, 502), static_cast<int>(MF_ENABLED));
  EXPECT_EQ(platform->menuItemState(menu, 504), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(platform->enableMenuItem(menu, 504, MF_ENABLED), static_cast<int>(MF_GRAYED));
  // MF_DISABLED is read back as MF_GRAYED: the backend reports two states, not three.
  EXPECT_EQ(platform->enableMenuItem(menu, 502, MF_DISABLED), static_cast<int>(MF_ENABLED));
  EXPECT_EQ(platform->menuItemState(menu, 502), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(platform->menuItemState(menu, 504), static_cast<int>(MF_ENABLED));
  // A command the menu does not have gives -1, which is distinct from MF_ENABLED, whose value is
  // 0.
  EXPECT_EQ(platform->menuItemState(menu, 999), -1);
  EXPECT_EQ(platform->enableMenuItem(menu, 999, MF_GRAYED), -1);
  // One window at a time.
  const WindowHandle other = makeWindow();
  // The menu still belongs to main, so a second window is refused.
  EXPECT_FALSE(platform->setMenu(other, menu));
}

}  // namespace
}  // namespace lundrove::platform::win32
