// Repaints, sleep, the message loop and the editor of the Win32 backend.
#include "tests/platform/win32/win32_test_support.h"

namespace lundrove::platform::win32 {
namespace {

using LoopTest = Win32PlatformTest;

// With no rectangle and no erase, the call only asks whether an update region is pending and
// leaves it as it is, so asking does not change what the test measures.
bool needsPaint(HWND window) {
  return GetUpdateRect(window, nullptr, FALSE) != FALSE;
}

TEST_F(LoopTest, ARepaintPaintsAtOnceAndOneTooSoonWaitsForTheSleep) {
  const WindowHandle main = makeWindow();
  const WindowHandle progress = makeWindow(WS_VISIBLE | WS_CAPTION, 300, 70, main);
  const HWND window = backend.hwnd(progress);
  // Longer than one sixtieth of a second (about 16.7 ms), so the first repaint below cannot count
  // as too soon after an earlier one.
  Sleep(20);
  InvalidateRect(window, nullptr, TRUE);
  platform->updateWindow(progress);
  EXPECT_FALSE(needsPaint(window));
  // At most about 60 a second: the next one, right after, is held back...
  InvalidateRect(window, nullptr, TRUE);
  platform->updateWindow(progress);
  EXPECT_TRUE(needsPaint(window));
  // ...and carried out before the program sleeps.
  platform->sleep(0);
  EXPECT_FALSE(needsPaint(window));
}

TEST_F(LoopTest, TheLoopEndsWithTheQuitCode) {
  // Posted before the loop starts: the loop must still find the request and return its code.
  platform->postQuitMessage(4);
  EXPECT_EQ(platform->runMessageLoop(), 4);

  const WindowHandle window = makeWindow();
  const WindowHandle button = makeControl(window, "BUTTON", 0, 505, "&Quitter");
  WindowClass quitting;
  quitting.name = "QUITTING";
  // Answers a WM_COMMAND from any control, without looking at the id, and handles no other
  // message.
  quitting.procedure = [this](WindowHandle, std::uint32_t message, std::uintptr_t,
                              std::intptr_t) -> std::intptr_t {
    if (message == WM_COMMAND)
      platform->postQuitMessage(3);
    return 0;
  };
  ASSERT_TRUE(platform->registerClass(quitting));
  WindowParams params;
  params.className = "QUITTING";
  params.style = WS_VISIBLE | WS_SYSMENU;
  params.width = 200;
  params.height = 100;
  const WindowHandle quitter = platform->createWindow(params);
  const WindowHandle quit = makeControl(quitter, "BUTTON", 0, 505, "&Quitter");
  ASSERT_TRUE(button && quit);
  // The click has to come from inside runMessageLoop, which blocks until the quit. BM_CLICK makes
  // the button send WM_COMMAND to its parent, whose procedure posts 3; getting 3 also shows that
  // the earlier 4 was used up.
  whileOpen([&] {
    SendMessageW(backend.hwnd(quit), BM_CLICK, 0, 0);
    return true;
  });
  EXPECT_EQ(platform->runMessageLoop(), 3);
}

TEST_F(LoopTest, TheEditorIsNotStartedOnAPathNoFileCanHave) {
  EXPECT_FALSE(platform->openInTextEditor("", {}));
  EXPECT_FALSE(platform->openInTextEditor("Notes\x81.txt", {}));  // an undefined byte
  EXPECT_FALSE(platform->openInTextEditor("Notes\".txt", {}));    // would end the argument
}

TEST_F(LoopTest, TheScreenHasASize) {
  const Size screen = platform->screenSize();
  EXPECT_GT(screen.width, 0);
  EXPECT_GT(screen.height, 0);
}

}  // namespace
}  // namespace lundrove::platform::win32
