// Names and values for screen readers, and the progress window as a tool
// window, on the Win32 backend.
#include "tests/platform/win32/win32_test_support.h"

namespace lundrove::platform::win32 {
namespace {

using AccessibilityTest = Win32PlatformTest;

TEST_F(AccessibilityTest, NamesAndValuesGoOnLiveControlsAndValuesOnStaticsOnly) {
  const WindowHandle main = makeWindow();
  const WindowHandle cell = makeControl(main, "STATIC", SS_BITMAP);
  const WindowHandle edit = makeControl(main, "EDIT", ES_AUTOHSCROLL);
  platform->setAccessibleName(cell, "Nombre de fichiers dans le Pak");
  platform->setAccessibleName(edit, "Fichier Pak");
  EXPECT_TRUE(platform->setAccessibleValue(cell, "3"));
  EXPECT_TRUE(platform->setAccessibleValue(cell, ""));
  EXPECT_FALSE(platform->setAccessibleValue(edit, "3"));
  // The control's own text is left as it was: a picture control shows none.
  EXPECT_EQ(platform->getWindowText(edit).text, "");
  ASSERT_TRUE(platform->destroyWindow(main));
  platform->setAccessibleName(cell, "x");
  EXPECT_FALSE(platform->setAccessibleValue(cell, "3"));
}

TEST_F(AccessibilityTest, TheProgressWindowIsAToolWindowOfItsOwner) {
  const WindowHandle main = makeWindow();
  WindowParams params;
  params.className = "TESTWINDOW";
  params.text = "Lundrove Version 1.0";
  params.exStyle = WS_EX_TOOLWINDOW;
  params.style = WS_VISIBLE | WS_CAPTION;
  params.width = 300;
  params.height = 70;
  params.parent = main;
  const WindowHandle progress = platform->createWindow(params);
  ASSERT_TRUE(progress);
  const HWND window = backend.hwnd(progress);
  EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_EQ(GetWindow(window, GW_OWNER), backend.hwnd(main));
}

}  // namespace
}  // namespace lundrove::platform::win32
