// Top-level windows and controls of the Win32 backend: the close box, the
// commands of buttons, destruction order, pictures over pictures.
#include "tests/platform/win32/win32_test_support.h"

namespace lundrove::platform::win32 {
namespace {

using WindowTest = Win32PlatformTest;

constexpr std::uint16_t kMainMenu = 501;

// The menu is attached to a window that already exists, so its bar has to come out of the client
// area. The outer rectangle stays at 40, 30 with a size of 486 by 400, the client width stays the
// same, and only the client height shrinks.
TEST_F(WindowTest, TheOuterRectangleIsTheOneAskedForAndTheMenuTakesItsTop) {
  const WindowHandle main = makeWindow();
  ASSERT_TRUE(main);
  const std::optional<Size> withoutMenu = platform->clientSize(main);
  ASSERT_TRUE(platform->setMenu(main, platform->loadMenu(kMainMenu)));
  EXPECT_EQ(platform->getWindowRect(main), (Rect{40, 30, 40 + 486, 30 + 400}));
  const std::optional<Size> withMenu = platform->clientSize(main);
  // Both optionals must hold a value before the comparisons below dereference them.
  ASSERT_TRUE(withoutMenu && withMenu);
  EXPECT_EQ(withMenu->width, withoutMenu->width);
  EXPECT_LT(withMenu->height, withoutMenu->height);
}

TEST_F(WindowTest, TheCloseBoxAsksAndNeverClosesByItself) {
  const WindowHandle main = makeWindow();
  // What the close box and Alt+F4 send.
  SendMessageW(backend.hwnd(main), WM_SYSCOMMAND, SC_CLOSE, 0);
  // SendMessageW returns only once the message has been handled, so the WM_CLOSE that comes of
  // SC_CLOSE is already recorded here. The size is asserted first because the next line indexes
  // the list.
  ASSERT_EQ(received(WM_CLOSE).size(), 1u);
  EXPECT_EQ(received(WM_CLOSE)[0].window, main);
  EXPECT_TRUE(platform->isWindow(main));
  EXPECT_TRUE(platform->isWindowVisible(main));
}

TEST_F(WindowTest, AButtonSendsItsCommandWithItsOwnHandle) {
  const WindowHandle main = makeWindow();
  const WindowHandle button = makeControl(main, "BUTTON", 0, 108, "&Extraire tous les fichiers");
  ASSERT_TRUE(button);
  SendMessageW(backend.hwnd(button), BM_CLICK, 0, 0);
  const auto commands = received(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].window, main);
  // The low word carries the control's identifier and the high word the notification. BN_CLICKED
  // is 0, so the whole value is 108.
  EXPECT_EQ(commands[0].wParam, makeWParam(108, BN_CLICKED));
  EXPECT_EQ(commands[0].lParam, static_cast<std::intptr_t>(button.value));
}

// The destruction happens inside nested calls: the button is still handling BM_CLICK when its
// parent's procedure destroys the parent, and the button with it. Control must still come back
// through the dead button to the test.
TEST_F(WindowTest, AWindowMayDestroyItselfFromItsOwnButton) {
  WindowClass selfDestroying;
  selfDestroying.name = "SELFDESTROYING";
  selfDestroying.procedure = [this](WindowHandle window, std::uint32_t message, std::uintptr_t,
                                    std::intptr_t) -> std::intptr_t {
    if (message == WM_COMMAND)
      (void)platform->destroyWindow(window);
    return 0;
  };
  ASSERT_TRUE(platform->registerClass(selfDestroying));
  WindowParams params;
  params.className = "SELFDESTROYING";
  params.style = WS_VISIBLE | WS_SYSMENU;
  params.width = 200;
  params.height = 100;
  const WindowHandle window = platform->createWindow(params);
  const WindowHandle button = makeControl(window, "BUTTON", 0, 1, "x");
  ASSERT_TRUE(button);
  SendMessageW(backend.hwnd(button), BM_CLICK, 0, 0);
  EXPECT_FALSE(platform->isWindow(window));
  EXPECT_FALSE(platform->isWindow(button));
}

// The colour of a bitmap's pixel.
COLORREF pixelOf(HBITMAP bitmap, int x, int y) {
  // A bitmap's pixels can be read only while it is selected into a device context. The old object
  // goes back in before the context is deleted, which releases the bitmap for other use.
  const HDC memory = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  const COLORREF colour = GetPixel(memory, x, y);
  SelectObject(memory, old);
  DeleteDC(memory);
  return colour;
}

TEST_F(WindowTest, CounterCellsShowTheirGlyphsOverTheBackgroundAndNothingWhenBlank) {
  // The background first, then a counter cell on it, as at start-up.
  const WindowHandle main = makeWindow();
  WindowParams picture;
  picture.className = "STATIC";
  picture.style = WS_CHILD | WS_VISIBLE | SS_BITMAP;
  picture.parent = main;
  picture.width = 480;
  picture.height = 360;
  const WindowHandle background = platform->createWindow(picture);
  // The same parameters serve again, so the cell is a sibling of the background, not its child. It
  // covers x 222 to 227 and y 337 to 346, inside the 480 by 360 picture.
  picture.x = 222;
  picture.y = 337;
  picture.width = 6;
  picture.height = 10;
  const WindowHandle cell = platform->createWindow(picture);
  ASSERT_TRUE(background && cell);
  const BitmapHandle intro = platform->loadBitmap("INTRO");
  (void)platform->setImage(background, intro);
  const auto introBits = reinterpret_cast<HBITMAP>(
      SendMessageW(backend.hwnd(background), STM_GETIMAGE, IMAGE_BITMAP, 0));
  const COLORREF under = pixelOf(introBits, 223, 337);
  // Were this pixel black, a blank cell that wrongly painted itself black would pass unnoticed.
  ASSERT_NE(under & 0xFFFFFFu, 0u) << "the splash must not be black where the cell lies";

  const auto screenPixel = [&](int x, int y) {
    // RDW_UPDATENOW paints the window and its children before the call returns, so GetPixel reads
    // the current state and not an earlier one.
    RedrawWindow(backend.hwnd(main), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const HDC dc = GetDC(backend.hwnd(main));
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(backend.hwnd(main), dc);
    return colour & 0xFFFFFFu;
  };
  // A blank cell hides nothing of the picture under it...
  EXPECT_TRUE(platform->isWindowVisible(cell));
  EXPECT_EQ(screenPixel(223, 337), under & 0xFFFFFFu);
  // ...and a glyph shows over it: C8's top row is .XXXX. in grey.
  (void)platform->setImage(cell, platform->loadBitmap("C8"));
  EXPECT_EQ(screenPixel(223, 337), RGB(128, 128, 128));
  // Column 222 is the first dot of that row: a glyph's empty pixels are drawn black and don't let
  // the background through.
  EXPECT_EQ(screenPixel(222, 337), 0u);
  (void)platform->setImage(cell, BitmapHandle{});
  EXPECT_EQ(screenPixel(223, 337), under & 0xFFFFFFu);
  platform->showWindow(cell, SW_HIDE);
  EXPECT_FALSE(platform->isWindowVisible(cell));
}

}  // namespace
}  // namespace lundrove::platform::win32
