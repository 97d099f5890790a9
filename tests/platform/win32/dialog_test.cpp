// Dialog 400 as the system's dialog manager makes it from the executable's
// template, run modeless by the backend.
#include "tests/platform/win32/win32_test_support.h"

namespace lundrove::platform::win32 {
namespace {

using DialogTest = Win32PlatformTest;

constexpr std::uint16_t kExtractTo = 400;

TEST_F(DialogTest, TheTemplateMakesTheDialogAndItsFirstTabStopGetsTheFocus) {
  std::uintptr_t focusOffered = 0;
  const WindowHandle dialog =
      platform->createDialog(kExtractTo, {},
                             [&](WindowHandle, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t) -> std::intptr_t {
                               // wParam names the control about to get the focus. The answer 1
                               // lets the system put it there; 0 would leave the focus alone.
                               if (message == WM_INITDIALOG)
                                 focusOffered = wParam;
                               return message == WM_INITDIALOG ? 1 : 0;
                             });
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(platform->isWindowVisible(dialog));
  EXPECT_EQ(platform->getWindowText(dialog).text, "Lundrove Version 1.0");
  const WindowHandle confirm = platform->dialogItem(dialog, 402);
  ASSERT_TRUE(confirm);
  // The procedure sees the backend's handle value in wParam, not the system's HWND, so it can be
  // compared with dialogItem directly.
  EXPECT_EQ(focusOffered, confirm.value);
  EXPECT_EQ(GetFocus(), backend.hwnd(confirm));
  EXPECT_EQ(platform->getDialogItemText(dialog, 401).text, "&Extraire vers...");
  EXPECT_EQ(platform->getDialogItemText(dialog, 402).text, "&Valider");
  EXPECT_EQ(platform->getDialogItemText(dialog, 403).text, "&Annuler");
  EXPECT_EQ(platform->getDialogItemText(dialog, 404).text, "C:\\");
  // Asking twice must give the same handle, or code that keeps one could not compare it later.
  EXPECT_EQ(platform->dialogItem(dialog, 404), platform->dialogItem(dialog, 404));
  EXPECT_FALSE(platform->dialogItem(dialog, 405));
  ASSERT_TRUE(platform->setDialogItemText(dialog, 404, "D:\\Jeux\\"));
  EXPECT_EQ(platform->getDialogItemText(dialog, 404).text, "D:\\Jeux\\");
  // There is no template 401, and the result is an empty handle.
  EXPECT_FALSE(platform->createDialog(401, {}, recorder()));
}

TEST_F(DialogTest, ButtonsAndTheCloseBoxReachTheProcedureAndNothingElseHappens) {
  const WindowHandle dialog = platform->createDialog(kExtractTo, {}, recorder());
  ASSERT_TRUE(dialog);
  const WindowHandle cancel = platform->dialogItem(dialog, 403);
  // SC_CLOSE is what the close box sends; the default handling turns it into WM_CLOSE.
  SendMessageW(backend.hwnd(dialog), WM_SYSCOMMAND, SC_CLOSE, 0);
  pressButton(backend.hwnd(dialog), 403);
  // The close box is no Annuler: the dialog manager's own IDCANCEL never
  // comes, and the dialog stays until the procedure destroys it.
  ASSERT_EQ(received(WM_CLOSE).size(), 1u);
  const auto commands = received(WM_COMMAND);
  // The one command is the pressed button's, which shows that closing added none.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, makeWParam(403, BN_CLICKED));
  // lParam carries the button's handle, again as the backend's value.
  EXPECT_EQ(commands[0].lParam, static_cast<std::intptr_t>(cancel.value));
  EXPECT_TRUE(platform->isWindow(dialog));

  ASSERT_TRUE(platform->destroyWindow(dialog));
  EXPECT_EQ(received(WM_DESTROY).size(), 1u);
  EXPECT_FALSE(platform->isWindow(dialog));
  // The controls go with their dialog: the button's handle, taken earlier, is no longer a window.
  EXPECT_FALSE(platform->isWindow(cancel));
}

// Both dialogs use the same control numbers. The two texts are set before either is read, so
// controls looked up by number alone would show the second text in both.
TEST_F(DialogTest, TwoDialogsEachKeepTheirOwnControls) {
  const WindowHandle first = platform->createDialog(kExtractTo, {}, recorder());
  const WindowHandle second = platform->createDialog(kExtractTo, {}, recorder());
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(platform->setDialogItemText(first, 404, "C:\\Un\\"));
  ASSERT_TRUE(platform->setDialogItemText(second, 404, "C:\\Deux\\"));
  EXPECT_EQ(platform->getDialogItemText(first, 404).text, "C:\\Un\\");
  EXPECT_EQ(platform->getDialogItemText(second, 404).text, "C:\\Deux\\");
  EXPECT_NE(platform->dialogItem(first, 402), platform->dialogItem(second, 402));
}

}  // namespace
}  // namespace lundrove::platform::win32
