// Resources through the platform: menu 501, bitmaps by name, icon 500, and
// pictures set on and removed from static controls.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

#include "tests/platform/qt/qt_test_support.h"

namespace lundrove::platform::qt {
namespace {

using ResourceTest = QtPlatformTest;

// Follows the menu through two states and checks that a change returns the state the item had
// before, so a caller can restore it. The states are then confirmed by what can be chosen, not
// only by what menuItemState reports.
TEST_F(ResourceTest, MenuItemsStartAsTheTemplateSaysAndChangeByIdentifier) {
  const WindowHandle main = makeWindow();
  const MenuHandle menu = platform->loadMenu(501);
  ASSERT_TRUE(menu);
  ASSERT_TRUE(platform->setMenu(main, menu));
  struct Case {
    std::uint32_t id;
    int state;
  };
  for (const Case c : {Case{502, MF_ENABLED}, Case{503, MF_ENABLED}, Case{504, MF_GRAYED},
                       Case{505, MF_ENABLED}, Case{506, MF_ENABLED}}) {
    EXPECT_EQ(platform->menuItemState(menu, c.id), c.state) << c.id;
  }
  // The editing state: 502 and 503 grayed, 504 enabled; the previous state
  // comes back.
  EXPECT_EQ(platform->enableMenuItem(menu, 502, MF_GRAYED), static_cast<int>(MF_ENABLED));
  EXPECT_EQ(platform->enableMenuItem(menu, 503, MF_GRAYED), static_cast<int>(MF_ENABLED));
  EXPECT_EQ(platform->enableMenuItem(menu, 504, MF_ENABLED), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(platform->menuItemState(menu, 502), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(platform->menuItemState(menu, 504), static_cast<int>(MF_ENABLED));
  // An unknown identifier gives -1, which cannot be mistaken for a previous state: MF_ENABLED is 0
  // and MF_GRAYED is 1.
  EXPECT_EQ(platform->enableMenuItem(menu, 9999, MF_GRAYED), -1);

  // A grayed item cannot be chosen; an enabled one sends its command.
  EXPECT_FALSE(driver.triggerMenuItem(main, 502));
  EXPECT_TRUE(driver.triggerMenuItem(main, 504));
  const auto commands = received(WM_COMMAND);
  // Two items were tried and one command arrived, so the grayed item sent nothing.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].window, main);
  EXPECT_EQ(commands[0].wParam, 504u);
  EXPECT_EQ(commands[0].lParam, 0);
}

// The arrows of a menu bar too narrow for its items, which the program's
// style reads only when first drawn, are Fusion's own in every size and
// mode.
TEST_F(ResourceTest, TheMenuBarsLateArrowsAreFusionsOwn) {
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  ASSERT_TRUE(fusion);
  for (const QStyle::StandardPixmap arrow :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    const QIcon late = QApplication::style()->standardIcon(arrow);
    const QIcon own = fusion->standardIcon(arrow);
    // Without this check two empty icons would compare equal and the test would prove nothing.
    ASSERT_FALSE(late.isNull()) << arrow;
    EXPECT_EQ(late.availableSizes(), own.availableSizes()) << arrow;
    // Four sizes in three modes give twelve images for each arrow, compared pixel by pixel.
    for (const int size : {8, 16, 24, 32}) {
      for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
        EXPECT_EQ(late.pixmap(size, mode).toImage(), own.pixmap(size, mode).toImage())
            << arrow << " at " << size << " in mode " << mode;
      }
    }
  }
}

// A missing resource is reported by an empty handle, so callers have to test the handle before
// using it. The empty name counts as missing too.
TEST_F(ResourceTest, MissingResourcesGiveNoHandle) {
  EXPECT_FALSE(platform->loadMenu(999));
  EXPECT_FALSE(platform->loadBitmap("NOSUCHBITMAP"));
  EXPECT_FALSE(platform->loadBitmap(""));
  EXPECT_FALSE(platform->loadIcon(999));
  EXPECT_FALSE(platform->createDialog(999, {}, {}));
}

// Uses TEST and not the fixture, because the fixture would already hold a platform and Qt allows
// one application object at a time. The platform is still created from unusable data; each load
// then fails. Menu 501, "INTRO" and icon 500 do load in the other tests, so the failures come from
// the data passed in.
TEST(ResourceFileTest, APlatformWithoutAValidResourceFileLoadsNothing) {
  static int argc = 1;
  static char name[] = "platform_qt_tests";
  static char* argv[] = {name, nullptr};
  const std::byte garbage[] = {std::byte{0x50}, std::byte{0x41}, std::byte{0x43}};
  const auto platform = createQtPlatformWithResources(argc, argv, garbage);
  ASSERT_TRUE(platform);
  EXPECT_FALSE(platform->loadMenu(501));
  EXPECT_FALSE(platform->loadBitmap("INTRO"));
  EXPECT_FALSE(platform->loadIcon(500));
  EXPECT_FALSE(platform->createDialog(400, {}, {}));
}

// "INTRO2" and "intro2" both load with the same size, so names are matched without regard to case.
TEST_F(ResourceTest, BitmapsAreFoundByNameAndIconByNumber) {
  struct Case {
    const char* name;
    Size size;
  };
  const Case cases[] = {{"INTRO", {480, 360}},
                        {"INTRO2", {480, 360}},
                        {"intro2", {480, 360}},
                        {"C0", {6, 10}},
                        {"C9", {6, 10}}};
  for (const Case& c : cases) {
    const BitmapHandle bitmap = platform->loadBitmap(c.name);
    ASSERT_TRUE(bitmap) << c.name;
    EXPECT_EQ(platform->bitmapSize(bitmap), c.size) << c.name;
  }
  EXPECT_TRUE(platform->loadIcon(500));
}

TEST_F(ResourceTest, APictureIsShownAndRemoved) {
  const WindowHandle main = makeWindow();
  ASSERT_TRUE(platform->setMenu(main, platform->loadMenu(501)));
  WindowParams params;
  params.className = "STATIC";
  params.style = WS_CHILD | WS_VISIBLE | SS_BITMAP;
  params.parent = main;
  params.x = 10;
  params.y = 20;
  params.width = 6;
  params.height = 10;
  const WindowHandle cell = platform->createWindow(params);
  ASSERT_TRUE(cell);
  const BitmapHandle one = platform->loadBitmap("C1");
  ASSERT_TRUE(one);

  // setImage returns the picture it replaces, so an empty handle here is no sign of failure; the
  // next line shows that the picture was set.
  EXPECT_FALSE(platform->setImage(cell, one));  // nothing shown before
  EXPECT_EQ(platform->image(cell), one);
  ClientPixels shown = driver.grabClient(main);
  // The cell sits at 10,20, so 10 + 2 is the bitmap's column 2 in its top row, and 10 + 0 is its
  // first column, which stays black.
  ASSERT_EQ(shown.width, 480);
  // "1": row 1 is ..XX.. grey on black.
  EXPECT_EQ(shown.at(10 + 2, 20), 0x808080u);
  EXPECT_EQ(shown.at(10 + 0, 20), 0x000000u);

  EXPECT_EQ(platform->setImage(cell, {}), one);  // removed; the old one comes back
  EXPECT_FALSE(platform->image(cell));
  // Taken anew, since the earlier grab holds the pixels from before the removal.
  shown = driver.grabClient(main);
  EXPECT_EQ(shown.at(10 + 2, 20), 0x000000u);  // the black class background again

  // A text static takes no picture.
  const WindowHandle label = makeControl(main, "STATIC", SS_LEFT, 0, "texte");
  // An empty result alone would not tell a refusal from a first picture, as seen with the cell
  // above; the image() check that follows decides it.
  EXPECT_FALSE(platform->setImage(label, one));
  EXPECT_FALSE(platform->image(label));
}

// The default window of 486 x 400 with menu 501 must leave a client area of exactly 480 x 360, the
// size of the picture. Without the menu the height would not match.
TEST_F(ResourceTest, TheSplashFillsTheMainClientArea) {
  const WindowHandle main = makeWindow();
  ASSERT_TRUE(platform->setMenu(main, platform->loadMenu(501)));
  WindowParams params;
  params.className = "STATIC";
  params.style = WS_CHILD | WS_VISIBLE | SS_BITMAP;
  params.parent = main;
  params.width = 480;
  params.height = 360;
  const WindowHandle background = platform->createWindow(params);
  const BitmapHandle intro2 = platform->loadBitmap("INTRO2");
  platform->setImage(background, intro2);
  const ClientPixels shown = driver.grabClient(main);
  ASSERT_EQ(shown.width, 480);
  ASSERT_EQ(shown.height, 360);
  // The caption "Fichier Pak:" is bright blue in rows 11-20 from x = 8.
  bool blue = false;
  // Searches the caption's area and stops at the first match, so one pixel of the right colour is
  // enough and the exact shape of the letters does not matter.
  for (int x = 8; x < 80 && !blue; ++x) {
    for (int y = 11; y <= 20 && !blue; ++y) {
      const std::uint32_t rgb = shown.at(x, y);
      // Pixels are 0xRRGGBB: the low byte must be full blue and the red part 33. 0x2150FF matches,
      // since 0x21 is 33, while white, 0xFFFFFF, has full blue but a red of 255 and is passed
      // over.
      blue = (rgb & 0xFF) == 0xFF && (rgb >> 16) == 33;
    }
  }
  EXPECT_TRUE(blue);
}

}  // namespace
}  // namespace lundrove::platform::qt
