/*
 * Checks the main window as the user meets it: its place, frame, menu states, pictures and counter
 * cells, and how it ends the message loop. Most tests start from a fixture whose program is
 * already running, then query the platform or compare a grab with the art files. The two start-up
 * tests instead build a platform with an empty resource set to follow the failure path, once
 * through startUp and once through runProgram.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/main_window.h"
#include "tests/shell/window/window_test_support.h"

namespace lundrove::shell {
namespace {

using platform::Rect;
using platform::Size;

struct CentringCase {
  Size screen;
  Size expected;
};

// Each axis is (screen - window) / 2 in integer arithmetic: 1024 x 768 gives (1024 - 486) / 2 =
// 269 and (768 - 400) / 2 = 184. A screen smaller than the window gives a negative origin, which
// is not clamped to 0.
TEST(CentredOrigin, DividesTheSpareRoomTruncatingTowardZero) {
  const CentringCase cases[] = {
      {{1024, 768}, {269, 184}}, {{800, 600}, {157, 100}},
      {{486, 400}, {0, 0}},      {{480, 394}, {-3, -3}},  // 6 pixels short: -3
      {{479, 393}, {-3, -3}},  // 7 pixels short: -3.5 truncates to -3, not -4
      {{0, 0}, {-243, -200}},
  };
  for (const CentringCase& c : cases) {
    EXPECT_EQ(centredOrigin(c.screen, {486, 400}), c.expected)
        << "screen " << c.screen.width << " x " << c.screen.height;
  }
}

using MainWindowTest = StartedProgramTest;

TEST_F(MainWindowTest, IsAFixedCentredWindowWithA480By360ClientArea) {
  EXPECT_EQ(platform->clientSize(shell.mainWindow), (Size{480, 360}));
  const Size screen = platform->screenSize();
  // 486 x 400 is the outer size; the frame, title and menu take 6 pixels across and 40 down from
  // it to leave the 480 x 360 client area.
  const Size origin{(screen.width - 486) / 2, (screen.height - 400) / 2};
  EXPECT_EQ(platform->getWindowRect(shell.mainWindow),
            (Rect{origin.width, origin.height, origin.width + 486, origin.height + 400}));
  EXPECT_EQ(platform->getWindowText(shell.mainWindow).text, "Lundrove Version 1.0");
  EXPECT_TRUE(platform->isWindowVisible(shell.mainWindow));
  EXPECT_TRUE(driver.hasCloseBox(shell.mainWindow));
  EXPECT_TRUE(driver.hasMinimizeBox(shell.mainWindow));
  EXPECT_FALSE(driver.hasMaximizeBox(shell.mainWindow));
  EXPECT_TRUE(driver.hasFixedSize(shell.mainWindow));
}

TEST_F(MainWindowTest, StartsIdleWithTheMenuThePicturesAndEmptyCounterCells) {
  EXPECT_EQ(platform->menuItemState(shell.menu, kCmdCreatePak), 0);
  EXPECT_EQ(platform->menuItemState(shell.menu, kCmdOpenPak), 0);
  EXPECT_EQ(platform->menuItemState(shell.menu, kCmdClosePak), 1);
  EXPECT_EQ(platform->menuItemState(shell.menu, kCmdQuit), 0);

  // The two backgrounds must match the client area and the digits the 6 x 10 counter cells.
  EXPECT_EQ(platform->bitmapSize(shell.intro), (Size{480, 360}));
  EXPECT_EQ(platform->bitmapSize(shell.intro2), (Size{480, 360}));
  for (const platform::BitmapHandle digit : shell.digits) {
    EXPECT_EQ(platform->bitmapSize(digit), (Size{6, 10}));
  }
  EXPECT_EQ(platform->image(shell.background), shell.intro);
  for (const platform::WindowHandle cell : shell.counterCells) {
    EXPECT_TRUE(platform->isWindowVisible(cell));
    EXPECT_FALSE(platform->image(cell));
  }
  // The work controls do not exist until createWorkScreen has run.
  EXPECT_FALSE(shell.work.present());
}

TEST_F(MainWindowTest, ShowsTheSplashPictureOverTheWholeClientArea) {
  const auto grab = grabMain();
  ASSERT_EQ(grab.width, 480);
  ASSERT_EQ(grab.height, 360);
  // The grab includes the counter cells, so a cell without a picture must let the splash show
  // through.
  EXPECT_EQ(differingPixels(grab, artPicture("intro.bmp"), 0, 0), 0);
}

TEST_F(MainWindowTest, CounterCellsLieOnTheFileCountCaptionRows) {
  const int expectedX[] = {222, 230, 238, 246};
  for (std::size_t i = 0; i < shell.counterCells.size(); ++i) {
    const auto r = driver.controlRect(shell.counterCells[i]);
    // Stops here if the control has no rectangle, since the next lines dereference the optional.
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->left, expectedX[i]);
    EXPECT_EQ(r->top, 337);
  }
  EXPECT_EQ(driver.controlRect(shell.background), (Rect{0, 0, 480, 360}));
}

TEST_F(MainWindowTest, SetBackgroundSwapsOnlyForOneAndTwo) {
  struct Case {
    int which;
    bool fromSplash;  // otherwise from the work background
    bool showsSplash;
  };
  const Case cases[] = {
      {2, true, false}, {1, false, true}, {0, true, true}, {3, false, false}, {-1, true, true},
  };
  for (const Case& c : cases) {
    // Puts up a known picture first, so that a value that must be ignored (0, 3 or -1) can be seen
    // to leave that picture in place.
    setBackground(shell, c.fromSplash ? 1 : 2);
    setBackground(shell, c.which);
    EXPECT_EQ(platform->image(shell.background), c.showsSplash ? shell.intro : shell.intro2)
        << "setBackground(" << c.which << ")";
  }
  setBackground(shell, 2);
  EXPECT_EQ(differingPixels(grabMain(), artPicture("intro2.bmp"), 0, 0), 0);
}

TEST_F(MainWindowTest, CloseBoxRunsTheQuitSequenceWithoutDestroyingTheWindow) {
  // The request to end is already pending when the loop starts, so runMessageLoop returns instead
  // of waiting for events.
  ASSERT_TRUE(driver.pressCloseBox(shell.mainWindow));
  // Idle has no question: the loop has been asked to end with 0.
  EXPECT_EQ(platform->runMessageLoop(), 0);
  EXPECT_TRUE(platform->isWindow(shell.mainWindow));
}

TEST_F(MainWindowTest, DestroyingTheMainWindowEndsTheLoop) {
  platform->destroyWindow(shell.mainWindow);
  EXPECT_EQ(platform->runMessageLoop(), 0);
}

TEST(StartUp, RefusesAPlatformWithoutTheProgramsResourcesAndLeavesNothingShown) {
  // Qt's application object keeps referring to argc and argv, so they are static and outlive the
  // platform.
  static int argc = 1;
  static char name[] = "window_tests";
  static char* argv[] = {name, nullptr};
  // The local variable does not hide the namespace of the same name: a name before :: is looked up
  // only among namespaces, types and templates.
  auto platform = platform::qt::createQtPlatformWithResources(argc, argv, {});
  Shell shell(*platform);
  EXPECT_FALSE(startUp(shell));
  EXPECT_FALSE(platform->isWindow(shell.mainWindow));
}

TEST(StartUp, ProgramWithoutItsResourcesSaysSoAndEndsWithAnError) {
  static int argc = 1;
  static char name[] = "window_tests";
  static char* argv[] = {name, nullptr};
  auto platform = platform::qt::createQtPlatformWithResources(argc, argv, {});
  platform::qt::GuiDriver driver(*platform);
  // The answer has to be set up before runProgram, which shows the box and waits for it before it
  // returns.
  driver.answerNextBox("OK");
  EXPECT_EQ(runProgram(*platform), 1);
  // Fatal on a wrong count, because the checks below index the first box.
  ASSERT_EQ(driver.boxesSeen().size(), 1u);
  EXPECT_EQ(driver.boxesSeen()[0].caption, kAppTitle);
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(driver.boxesSeen()[0].text.rfind("Erreur 12: ", 0), 0u);
  EXPECT_EQ(driver.boxesSeen()[0].icon, platform::MB_ICONEXCLAMATION);
}

}  // namespace
}  // namespace lundrove::shell
