// Top-level windows: frames, client sizes, close box, destruction order.
#include "tests/platform/qt/qt_test_support.h"

namespace lundrove::platform::qt {
namespace {

using WindowTest = QtPlatformTest;

constexpr std::uint16_t kMainMenu = 501;

TEST_F(WindowTest, MainAndProgressWindowsGetTheClassicClientSizes) {
  // The window is asked for by its outer size: 486 by 400 shrinks to a client area of 480 by 360
  // once the frame and the menu bar have taken their share.
  const WindowHandle main = makeWindow(WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX, 486, 400);
  ASSERT_TRUE(main);
  const MenuHandle menu = platform->loadMenu(kMainMenu);
  ASSERT_TRUE(menu);
  // The menu has to be attached before the client size is read, because its bar comes out of the
  // client height: 400 - 18 (caption band) - 3 (bottom border) - 19 (menu) = 360.
  ASSERT_TRUE(platform->setMenu(main, menu));
  EXPECT_EQ(platform->clientSize(main), (Size{480, 360}));
  // The outer rectangle stays where and how large it was asked for.
  EXPECT_EQ(platform->getWindowRect(main), (Rect{40, 30, 40 + 486, 30 + 400}));

  // Passing main makes it the owner, not a container: the expected rectangle stays at (40, 30) on
  // the screen instead of moving with main's client area. With no menu the height loses 18 + 3, so
  // 70 gives 49, and the width loses 3 + 3, so 300 gives 294.
  const WindowHandle progress = makeWindow(WS_VISIBLE | WS_CAPTION, 300, 70, main);
  ASSERT_TRUE(progress);
  EXPECT_EQ(platform->clientSize(progress), (Size{294, 49}));
  EXPECT_EQ(platform->getWindowRect(progress), (Rect{40, 30, 340, 100}));
}

TEST_F(WindowTest, CaptionBoxesFollowTheStyle) {
  struct Case {
    std::uint32_t style;
    bool close, minimize, maximize, fixed;
  };
  // A caption alone brings no boxes, as the second row shows; each box needs its own style bit.
  // The size counts as fixed unless WS_THICKFRAME is set.
  const Case cases[] = {
      {WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX, true, true, false, true},  // main window
      {WS_VISIBLE | WS_CAPTION, false, false, false, true},                 // progress window
      {WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX | WS_THICKFRAME, true, false, true,
       false},
  };
  for (const Case& c : cases) {
    const WindowHandle window = makeWindow(c.style);
    ASSERT_TRUE(window);
    EXPECT_EQ(driver.hasCloseBox(window), c.close) << std::hex << c.style;
    EXPECT_EQ(driver.hasMinimizeBox(window), c.minimize) << std::hex << c.style;
    EXPECT_EQ(driver.hasMaximizeBox(window), c.maximize) << std::hex << c.style;
    EXPECT_EQ(driver.hasFixedSize(window), c.fixed) << std::hex << c.style;
  }
}

TEST_F(WindowTest, TheCloseBoxAsksAndNeverClosesByItself) {
  const WindowHandle main = makeWindow();
  // The press may only deliver a single WM_CLOSE to the window's procedure. Whether the window
  // goes away is the program's decision, so it must still exist and be visible afterwards.
  ASSERT_TRUE(driver.pressCloseBox(main));
  ASSERT_EQ(received(WM_CLOSE).size(), 1u);
  EXPECT_EQ(received(WM_CLOSE)[0].window, main);
  EXPECT_TRUE(platform->isWindow(main));
  EXPECT_TRUE(platform->isWindowVisible(main));
}

TEST_F(WindowTest, AWindowMayDestroyItselfFromItsOwnButton) {
  WindowClass selfDestroying;
  selfDestroying.name = "SELFDESTROYING";
  selfDestroying.procedure = [this](WindowHandle window, std::uint32_t message, std::uintptr_t,
                                    std::intptr_t) -> std::intptr_t {
    // The destruction runs inside the delivery of the button's own click, so the backend returns
    // from here into the handling of a control whose parent is already gone.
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
  ASSERT_TRUE(makeControl(window, "BUTTON", 0, 1, "x"));
  EXPECT_TRUE(driver.clickControl(window, 1));
  EXPECT_FALSE(platform->isWindow(window));
  // Lets work that was queued during the click run after the handle has died; late deletions or
  // events must cope with the missing window.
  driver.processEvents(20);
}

// What the operations do with a destroyed handle is the contract suite's;
// here, the test driver's own reach for one.
TEST_F(WindowTest, TheDriverFindsNothingToPressOnADestroyedHandle) {
  const WindowHandle main = makeWindow();
  ASSERT_TRUE(makeControl(main, "BUTTON", 0, 100, "b"));
  ASSERT_TRUE(platform->setMenu(main, platform->loadMenu(kMainMenu)));
  ASSERT_TRUE(platform->destroyWindow(main));
  // Three kinds of dead handle: one that had a real button 100 and a menu until its destruction,
  // the null handle, and a number this test was not given by any call.
  for (const WindowHandle dead : {main, WindowHandle{}, WindowHandle{9999}}) {
    EXPECT_FALSE(driver.clickControl(dead, 100));
    EXPECT_FALSE(driver.triggerMenuItem(dead, 502));
  }
}

TEST_F(WindowTest, ControlRectanglesAreInScreenCoordinates) {
  const WindowHandle main = makeWindow();
  // The control is placed relative to its parent's client area, yet its rectangle is reported on
  // the screen. Left is 40 + 3 + 7 = 50 and top is 30 + 18 + 28 = 76; adding the control's 160 by
  // 25 gives right 210 and bottom 101.
  const WindowHandle button = makeControl(main, "BUTTON", 0, 100, "b");
  // Client origin: outer (40, 30) plus a 3 px border and an 18 px caption band.
  EXPECT_EQ(platform->getWindowRect(button), (Rect{40 + 3 + 7, 30 + 18 + 28, 210, 101}));
}

}  // namespace
}  // namespace lundrove::platform::qt
