// Synchronous repaints, sleep, the message loop and the process services.
#include "tests/platform/qt/qt_test_support.h"

namespace lundrove::platform::qt {
namespace {

using LoopTest = QtPlatformTest;

TEST_F(LoopTest, ARepaintPaintsAtOnceWithoutAMessageLoop) {
  const WindowHandle main = makeWindow();
  const WindowHandle progress = makeWindow(WS_VISIBLE | WS_CAPTION, 300, 70, main);
  const WindowHandle label = makeControl(progress, "STATIC", SS_LEFT, 0, "");
  // Counting has to start before the text changes, or the first paint would be missed.
  driver.countPaints(progress);
  ASSERT_TRUE(platform->setWindowText(label,
                                      "Blocks \xE9"
                                      "crits:     0 /  12345"));
  platform->updateWindow(progress);
  // The second half compares against this count, so a paint from the first update cannot pass for
  // one from the second.
  const int afterFirst = driver.paintCount(progress);
  EXPECT_GT(afterFirst, 0);

  // A repaint that comes too soon may wait, but the last text is always
  // shown by the time the program sleeps.
  ASSERT_TRUE(platform->setWindowText(label,
                                      "Blocks \xE9"
                                      "crits: 12345 /  12345"));
  platform->updateWindow(progress);
  // Sleeping for 0 adds no wait of its own but must still bring out a repaint that updateWindow
  // put off.
  platform->sleep(0);
  EXPECT_GT(driver.paintCount(progress), afterFirst);
  EXPECT_EQ(driver.shownText(label), "Blocks \u00e9crits: 12345 /  12345");
}

TEST_F(LoopTest, TheLoopEndsWithTheQuitCode) {
  // Pending before the loop starts: returns at once.
  platform->postQuitMessage(4);
  EXPECT_EQ(platform->runMessageLoop(), 4);

  // Posted by a command while the loop runs.
  WindowClass quitting;
  // The fixture's recorder never posts a quit, so this test needs a window class whose procedure
  // does so on a command.
  quitting.name = "QUITTING";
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
  const WindowHandle window = platform->createWindow(params);
  ASSERT_TRUE(makeControl(window, "BUTTON", 0, 505, "&Quitter"));
  // runMessageLoop blocks, so the click is scheduled beforehand and happens inside the loop.
  // Capturing by reference works because the loop returns before these locals go out of scope.
  driver.runLater(10, [&] { driver.clickControl(window, 505); });
  EXPECT_EQ(platform->runMessageLoop(), 3);
}

TEST_F(LoopTest, AQuitAskedDuringABoxEndsTheLoopAndTheBoxUnanswered) {
  // The box is answered "Oui" just after the quit: too late, the answer is
  // not acted on.
  int answer = -1;
  driver.runLater(10, [&] {
    driver.answerNextBox("&Oui", [&] { platform->postQuitMessage(0); });
    answer = platform->messageBox({}, "Quitter ?", "Lundrove Version 1.0", MB_YESNO);
  });
  EXPECT_EQ(platform->runMessageLoop(), 0);
  EXPECT_EQ(answer, 0);
}

TEST_F(LoopTest, ControlsGetTheDefaultGuiFont) {
  const WindowHandle main = makeWindow();
  const WindowHandle button = makeControl(main, "BUTTON", 0, 100, "b");
  platform->setDefaultGuiFont(button);
  const auto [family, points] = driver.fontOf(button);
  EXPECT_EQ(family, "DejaVu Sans");
  EXPECT_EQ(points, 8);
}

TEST_F(LoopTest, TheScreenHasASize) {
  const Size screen = platform->screenSize();
  EXPECT_GT(screen.width, 0);
  EXPECT_GT(screen.height, 0);
}

TEST_F(LoopTest, TheEditorIsNotStartedOnAPathNoFileCanHave) {
  EXPECT_FALSE(platform->openInTextEditor("", {}));
  EXPECT_FALSE(platform->openInTextEditor("Notes\x81.txt", {}));  // an undefined byte
}

}  // namespace
}  // namespace lundrove::platform::qt
