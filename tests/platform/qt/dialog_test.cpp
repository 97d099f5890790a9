// The modeless dialog built from template 400.
#include "tests/platform/qt/qt_test_support.h"

namespace lundrove::platform::qt {
namespace {

// These dialogs run their own procedure instead of the fixture's recorder, yet append to the same
// message list, so received() works on them as it does on ordinary windows.
class DialogTest : public QtPlatformTest {
 protected:
  // initResult is what the procedure answers to WM_INITDIALOG; other messages get 0. The default
  // of 1 leaves the choice of the focus to the platform, and 0 claims that choice for the
  // procedure.
  WindowHandle openDialog(std::intptr_t initResult = 1) {
    return platform->createDialog(
        400, {},
        [this, initResult](WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t lParam) -> std::intptr_t {
          // Dialogs opened in one test share this list, so the stored window handle is what tells
          // their messages apart.
          messages.push_back({window, message, wParam, lParam});
          return message == WM_INITDIALOG ? initResult : 0;
        });
  }
};

TEST_F(DialogTest, ControlsStandAtTheirConvertedPositions) {
  const WindowHandle dialog = openDialog();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(platform->isWindowVisible(dialog));
  EXPECT_EQ(platform->getWindowText(dialog).text, "Lundrove Version 1.0");
  // The base units depend on the dialog font at run time, so the expected rectangles are computed
  // from them instead of being written in pixels. With units of 6 x 13, item 401 would span {15,
  // 8, 90, 28}: 10*6/4 = 15, 5*13/8 = 8.125 -> 8, then a width of 75 and a height of 19.5 -> 20.
  const res::DialogBaseUnits units = qtDialogBaseUnits();
  ASSERT_GT(units.x, 0);
  ASSERT_GT(units.y, 0);
  struct Case {
    std::uint32_t id;
    int x, y, cx, cy;  // dialog units, from the template
    std::string text;
  };
  const Case cases[] = {
      {401, 10, 5, 50, 12, "&Extraire vers..."},
      {402, 12, 33, 40, 15, "&Valider"},
      {403, 72, 33, 40, 15, "&Annuler"},
      {404, 12, 15, 100, 12, "C:\\"},
  };
  for (const Case& c : cases) {
    const WindowHandle item = platform->dialogItem(dialog, c.id);
    ASSERT_TRUE(item) << c.id;
    EXPECT_EQ(driver.controlRect(item), res::dialogUnitsToPixels(units, c.x, c.y, c.cx, c.cy))
        << c.id;
    EXPECT_EQ(platform->getDialogItemText(dialog, c.id).text, c.text) << c.id;
  }
  // The template's size describes the client area, so it is compared with clientSize and not with
  // the outer rectangle, which also holds the frame and caption.
  const Rect client = res::dialogUnitsToPixels(units, 0, 0, 126, 55);
  EXPECT_EQ(platform->clientSize(dialog), (Size{client.width(), client.height()}));
}

TEST_F(DialogTest, IsCentredOnTheScreen) {
  const WindowHandle dialog = openDialog();
  const auto outer = platform->getWindowRect(dialog);
  ASSERT_TRUE(outer);
  const Size screen = platform->screenSize();  // offscreen: no panels, work area = screen
  // left + right - width is the left margin minus the right one, which is 0 when centred. An odd
  // remainder cannot be split evenly: 301 pixels on a screen of 800 give left 249 and right 550, a
  // difference of -1, hence the tolerance of 1.
  EXPECT_LE(std::abs(outer->left + outer->right - screen.width), 1);
  EXPECT_LE(std::abs(outer->top + outer->bottom - screen.height), 1);
}

TEST_F(DialogTest, InitialisationGivesTheFocusToTheFirstTabStop) {
  const WindowHandle dialog = openDialog(1);
  const auto init = received(WM_INITDIALOG);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].window, dialog);
  const WindowHandle validate = platform->dialogItem(dialog, 402);
  // wParam of WM_INITDIALOG carries the handle of the control about to get the focus. That is
  // button 402 here, the first control of the template that the Tab key can reach.
  EXPECT_EQ(init[0].wParam, static_cast<std::uintptr_t>(validate.value));
  EXPECT_TRUE(driver.hasFocus(validate));

  const WindowHandle quiet = openDialog(0);  // FALSE: the procedure sets the focus itself
  EXPECT_FALSE(driver.hasFocus(platform->dialogItem(quiet, 402)));
}

// The procedure answers 0 to the commands and to WM_CLOSE without destroying the window, so one
// dialog can take all three actions in a row.
TEST_F(DialogTest, ButtonsAndCloseBoxReachTheDialogProcedure) {
  const WindowHandle dialog = openDialog();
  ASSERT_TRUE(driver.clickControl(dialog, 402));
  ASSERT_TRUE(driver.clickControl(dialog, 403));
  ASSERT_TRUE(driver.pressCloseBox(dialog));
  const auto commands = received(WM_COMMAND);
  ASSERT_EQ(commands.size(), 2u);
  // The low word of wParam is the control's identifier; the high word is the notification code,
  // which must be cut off before comparing.
  EXPECT_EQ(loWord(commands[0].wParam), 402);
  EXPECT_EQ(loWord(commands[1].wParam), 403);
  ASSERT_EQ(received(WM_CLOSE).size(), 1u);
  EXPECT_TRUE(platform->isWindow(dialog));  // the procedure decides
  EXPECT_TRUE(driver.hasCloseBox(dialog));
}

// Both dialogs come from one template and so carry the same control identifiers. Only the dialog
// handle passed with the identifier separates them.
TEST_F(DialogTest, EachDialogWorksOnItsOwnControls) {
  const WindowHandle first = openDialog();
  const WindowHandle second = openDialog();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  ASSERT_TRUE(driver.typeText(platform->dialogItem(first, 404), "/tmp/a"));
  ASSERT_TRUE(platform->setDialogItemText(second, 404, "/home/\xE9t\xE9/"));
  EXPECT_EQ(platform->getDialogItemText(first, 404).text, "/tmp/a");
  EXPECT_EQ(platform->getDialogItemText(second, 404).text, "/home/\xE9t\xE9/");
  // The two captions are equal, so a search by caption finds the older dialog while it is open and
  // the newer one once that is gone.
  EXPECT_EQ(driver.findDialog("Lundrove Version 1.0"), first);

  ASSERT_TRUE(platform->destroyWindow(first));
  EXPECT_FALSE(platform->dialogItem(first, 404));
  EXPECT_EQ(received(WM_DESTROY).size(), 1u);
  EXPECT_EQ(driver.findDialog("Lundrove Version 1.0"), second);
}

// The click is still being handled when its own button and dialog disappear, so the code that
// delivers the command must not touch them after the procedure returns.
TEST_F(DialogTest, ADialogMayDestroyItselfFromItsButton) {
  WindowHandle dialog;
  dialog = platform->createDialog(400, {},
                                  [this](WindowHandle window, std::uint32_t message,
                                         std::uintptr_t wParam, std::intptr_t) -> std::intptr_t {
                                    if (message == WM_COMMAND && loWord(wParam) == 402) {
                                      // The text is read before the dialog goes.
                                      messages.push_back({window, message, wParam, 0});
                                      (void)platform->getDialogItemText(window, 404);
                                      (void)platform->destroyWindow(window);
                                    }
                                    return 0;
                                  });
  ASSERT_TRUE(driver.clickControl(dialog, 402));
  EXPECT_FALSE(platform->isWindow(dialog));
  EXPECT_FALSE(driver.findDialog("Lundrove Version 1.0"));
  // Lets events still queued after the destruction run inside this test, so that a late use of the
  // dead dialog shows up here.
  driver.processEvents(20);
}

}  // namespace
}  // namespace lundrove::platform::qt
