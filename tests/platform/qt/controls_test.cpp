// Child controls: creation of the four kinds, texts, list lines, commands.
#include <functional>
#include <string>
#include <utility>

#include "tests/platform/qt/qt_test_support.h"

namespace lundrove::platform::qt {
namespace {

using ControlTest = QtPlatformTest;

// Exercises child controls through the platform interface and checks them from two sides: what the
// program reads back, and what the driver finds on the screen. Each test makes a main window, puts
// controls in it, acts through the platform or as a user through the driver, then compares texts,
// list lines, selection, focus, commands or pixels. Program texts are Windows-1252 bytes while
// shown texts are Unicode, so one text is spelled in two ways here. The pixel tests let pending
// events run before they grab the window.
TEST_F(ControlTest, TheFourControlKindsAreCreatedAndKeepTheirText) {
  const WindowHandle main = makeWindow();
  ASSERT_TRUE(main);
  struct Case {
    const char* className;
    std::uint32_t style;
    std::uint32_t exStyle;
    std::string text;
    std::string expectedText;  // a list box has no text
  };
  // "STATIC" and "static" must both work, so class names are matched without regard to case. The
  // list box is given a text and must report an empty one with status Ok, not an error.
  const Case cases[] = {
      {"STATIC", SS_CENTER, 0, "&Extraire vers...", "&Extraire vers..."},
      {"static", SS_BITMAP, 0, "", ""},
      {"EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, "C:\\", "C:\\"},
      {"LISTBOX", WS_VSCROLL, WS_EX_CLIENTEDGE, "ignored", ""},
      {"BUTTON", BS_PUSHBUTTON, 0, "&Ajouter un fichier...", "&Ajouter un fichier..."},
  };
  for (const Case& c : cases) {
    const WindowHandle control = makeControl(main, c.className, c.style, 5, c.text, c.exStyle);
    ASSERT_TRUE(control) << c.className;
    EXPECT_TRUE(platform->isWindowVisible(control)) << c.className;
    const TextResult text = platform->getWindowText(control);
    EXPECT_EQ(text.status, TextStatus::Ok) << c.className;
    EXPECT_EQ(text.text, c.expectedText) << c.className;
  }
  // A static control draws its "&" as a mnemonic, not as a character.
  const WindowHandle label = makeControl(main, "STATIC", SS_CENTER, 0, "&Extraire vers...");
  // The program reads the "&" back, as checked above, while the screen leaves it out: the stored
  // text and the drawn text differ.
  EXPECT_EQ(driver.shownText(label), "Extraire vers...");
}

TEST_F(ControlTest, Windows1252TextRoundTripsAndShowsAsUnicode) {
  const WindowHandle main = makeWindow();
  // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
  // and the "e" of "er" is one.
  const std::string text =
      "Cr\xE9"
      "er \xF4 \xE8 \x80 \x81";  // é ô è € and an undefined byte
  const WindowHandle button = makeControl(main, "BUTTON", 0, 100, "x");
  const WindowHandle edit = makeControl(main, "EDIT", ES_AUTOHSCROLL, 0, "");
  // The main window is in the list too, so its title must follow the same conversion as the
  // control texts.
  for (const WindowHandle control : {button, edit, main}) {
    ASSERT_TRUE(platform->setWindowText(control, text));
    EXPECT_EQ(platform->getWindowText(control).text, text);
  }
  // Byte 0x80 shows as the euro sign U+20AC, but 0x81 has no Windows-1252 character and shows as
  // U+0081.
  EXPECT_EQ(driver.shownText(button), "Cr\u00e9er \u00f4 \u00e8 \u20ac \u0081");
  EXPECT_EQ(driver.shownText(edit), "Cr\u00e9er \u00f4 \u00e8 \u20ac \u0081");
  EXPECT_EQ(driver.shownText(main), "Cr\u00e9er \u00f4 \u00e8 \u20ac \u0081");
}

TEST_F(ControlTest, TheBytes80To9FShowAsTheirWindows1252Characters) {
  const WindowHandle main = makeWindow();
  const WindowHandle edit = makeControl(main, "EDIT", ES_AUTOHSCROLL);
  std::string bytes;
  // The counter is an int because 0x9F does not fit in a signed char; the cast then makes the 32
  // single bytes.
  for (int b = 0x80; b <= 0x9F; ++b)
    bytes.push_back(static_cast<char>(b));
  ASSERT_TRUE(platform->setWindowText(edit, bytes));
  // The five undefined bytes show as the control characters of their value.
  EXPECT_EQ(driver.shownText(edit),
            "€‚ƒ„…†‡ˆ‰Š‹Œ"
            "Ž‘’“”•–—˜™"
            "š›œžŸ");
  // The undefined bytes must come back as well, so no two bytes may share one shown character.
  EXPECT_EQ(platform->getWindowText(edit).text, bytes);
}

TEST_F(ControlTest, TextReadBackIsCutTo259AndEditLinesTooLongOrUnrepresentableAreReported) {
  const WindowHandle main = makeWindow();
  const WindowHandle label = makeControl(main, "STATIC", SS_LEFT, 0, "");
  ASSERT_TRUE(platform->setWindowText(label, std::string(300, 'a')));
  // Of the 300 characters the first 259 come back. For a label the cut is silent, since its text
  // is only for display.
  EXPECT_EQ(platform->getWindowText(label).text, std::string(259, 'a'));

  // An edit line is a path the user typed: never cut into another path.
  const WindowHandle edit = makeControl(main, "EDIT", ES_AUTOHSCROLL, 0, "", WS_EX_CLIENTEDGE);
  // 259 characters is the longest line returned whole; the 260 set next is the first length
  // refused.
  ASSERT_TRUE(platform->setWindowText(edit, std::string(259, 'a')));
  EXPECT_EQ(platform->getWindowText(edit).text, std::string(259, 'a'));
  ASSERT_TRUE(platform->setWindowText(edit, std::string(260, 'a')));
  const TextResult tooLong = platform->getWindowText(edit);
  EXPECT_EQ(tooLong.status, TextStatus::TooLong);
  // The text is empty along with the status, so a caller that ignores the status still gets no
  // shortened path.
  EXPECT_TRUE(tooLong.text.empty());

  // The user may type what the program's character set cannot hold.
  ASSERT_TRUE(driver.typeText(edit, "/tmp/\u0416.pak"));
  // U+0416 is a Cyrillic letter without a Windows-1252 byte. The whole text is refused rather than
  // returned with a substitute, which would name another file.
  const TextResult typed = platform->getWindowText(edit);
  EXPECT_EQ(typed.status, TextStatus::NotRepresentable);
  EXPECT_TRUE(typed.text.empty());

  // Typing replaces the refused line, and the edit is readable again: each U+00E9 comes back as
  // the single byte 0xE9.
  ASSERT_TRUE(driver.typeText(edit, "/tmp/\u00e9t\u00e9.pak"));
  EXPECT_EQ(platform->getWindowText(edit).text, "/tmp/\xE9t\xE9.pak");
}

TEST_F(ControlTest, ListLinesKeepInsertionOrderAndSelection) {
  const WindowHandle main = makeWindow();
  const WindowHandle list = makeControl(main, "LISTBOX", WS_VSCROLL, 109, "", WS_EX_CLIENTEDGE);
  ASSERT_TRUE(list);
  EXPECT_EQ(platform->listSelection(list), -1);  // none yet
  for (const char* line : {"zeta.wav", "alpha.bsp", "m\xE9lange.txt"}) {
    platform->listAdd(list, line);
  }
  EXPECT_EQ(platform->listCount(list), 3);
  EXPECT_EQ(platform->listText(list, 0), "zeta.wav");  // not sorted
  EXPECT_EQ(platform->listText(list, 2), "m\xE9lange.txt");

  // With three lines the valid indexes are 0 to 2, and -1 means no selection. Asking for -1 counts
  // as success, unlike an index past the end.
  EXPECT_TRUE(platform->listSetSelection(list, 1));
  EXPECT_EQ(platform->listSelection(list), 1);
  EXPECT_TRUE(platform->listSetSelection(list, -1));
  EXPECT_EQ(platform->listSelection(list), -1);
  // Out of range clears the selection and says so.
  EXPECT_TRUE(platform->listSetSelection(list, 2));
  EXPECT_FALSE(platform->listSetSelection(list, 3));
  EXPECT_EQ(platform->listSelection(list), -1);

  // Replacing a line: delete at its index, insert at the same index.
  EXPECT_EQ(platform->listDelete(list, 1), 2);
  // The delete returned the number of lines left, 2; the insert returns the index where the new
  // line landed, 1. The lines around it must not move.
  EXPECT_EQ(platform->listInsert(list, 1, "alpha.bsp (supprim\xE9)"), 1);
  EXPECT_EQ(platform->listText(list, 0), "zeta.wav");
  EXPECT_EQ(platform->listText(list, 1), "alpha.bsp (supprim\xE9)");
  EXPECT_EQ(platform->listText(list, 2), "m\xE9lange.txt");

  // Inserting at 3 would still append to the three lines, so 4 is the first index refused.
  // Deleting needs an existing line, so there 3 already fails.
  EXPECT_EQ(platform->listInsert(list, 4, "x"), LB_ERR);
  EXPECT_EQ(platform->listDelete(list, 3), LB_ERR);
  // Index -1 appends, and the fourth line lands at index 3.
  EXPECT_EQ(platform->listInsert(list, -1, "last"), 3);
  platform->listReset(list);
  EXPECT_EQ(platform->listCount(list), 0);
  EXPECT_EQ(platform->listSelection(list), -1);
}

TEST_F(ControlTest, DeletingTheSelectedLineLeavesNoSelection) {
  const WindowHandle main = makeWindow();
  const WindowHandle list = makeControl(main, "LISTBOX", WS_VSCROLL, 109);
  for (const char* line : {"a", "b", "c"})
    platform->listAdd(list, line);
  ASSERT_TRUE(platform->listSetSelection(list, 1));
  platform->listDelete(list, 1);
  // After the delete "c" has moved up to index 1. The selection must not pass to it, or the next
  // command would act on a line the user never chose.
  EXPECT_EQ(platform->listSelection(list), -1);
}

TEST_F(ControlTest, ButtonClicksArriveAsCommandsToTheParent) {
  const WindowHandle main = makeWindow();
  const WindowHandle button = makeControl(main, "BUTTON", 0, 105, "&Supprimer le fichier...");
  // The driver finds the button by its command id, 105, the same number that comes back in the low
  // word of wParam.
  ASSERT_TRUE(driver.clickControl(main, 105));
  const auto commands = received(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].window, main);
  EXPECT_EQ(loWord(commands[0].wParam), 105);
  EXPECT_EQ(hiWord(commands[0].wParam), BN_CLICKED);
  // The lParam carries the button's handle; a command from a menu key has 0 there instead.
  EXPECT_EQ(commands[0].lParam, static_cast<std::intptr_t>(button.value));
}

TEST_F(ControlTest, HiddenControlsStayAliveUntilDestroyed) {
  const WindowHandle main = makeWindow();
  const WindowHandle button = makeControl(main, "BUTTON", 0, 100,
                                          "&Cr\xE9"
                                          "er le fichier PAK");
  platform->showWindow(button, SW_HIDE);
  // Hiding and destroying are separate states: the handle stays valid while the control is out of
  // sight, so it can be shown again later.
  EXPECT_FALSE(platform->isWindowVisible(button));
  EXPECT_TRUE(platform->isWindow(button));
  EXPECT_FALSE(driver.clickControl(main, 100));  // a hidden button cannot be clicked
  platform->showWindow(button, SW_SHOWNORMAL);
  EXPECT_TRUE(platform->isWindowVisible(button));
}

TEST_F(ControlTest, FocusGoesWhereItIsSent) {
  const WindowHandle main = makeWindow();
  const WindowHandle first = makeControl(main, "BUTTON", 0, 100, "a");
  const WindowHandle second = makeControl(main, "BUTTON", 0, 101, "b");
  platform->setFocus(second);
  EXPECT_TRUE(driver.hasFocus(second));
  platform->setFocus(first);
  EXPECT_TRUE(driver.hasFocus(first));
  // Focus is exclusive, so sending it to the first button must also take it from the second.
  EXPECT_FALSE(driver.hasFocus(second));
}

// A list box or edit line of the work screen's kind, on a black window.
WindowHandle makeSunkenControl(Platform& platform, WindowHandle parent, const char* className,
                               Rect at) {
  WindowParams params;
  params.exStyle = WS_EX_CLIENTEDGE;
  params.className = className;
  // The class name is compared as a std::string, because comparing the pointers would not compare
  // the letters. The comparison is case-sensitive: pass "LISTBOX" in capitals to get the scroll
  // bar style.
  params.style = WS_CHILD | WS_VISIBLE | (std::string(className) == "LISTBOX" ? WS_VSCROLL : 0u);
  // The rectangle's right and bottom lie just outside it: {7, 74, 299, 337} gives a control at 7,
  // 74 that is 292 wide and 263 high.
  params.x = at.left;
  params.y = at.top;
  params.width = at.width();
  params.height = at.height();
  params.parent = parent;
  return platform.createWindow(params);
}

TEST_F(ControlTest, OnlyTheProgramTakesTheSelectionAwayFromAList) {
  const WindowHandle main = makeWindow();
  const WindowHandle list = makeSunkenControl(*platform, main, "LISTBOX", {7, 74, 299, 337});
  for (const char* line : {"a.txt", "b.txt", "c.txt"})
    platform->listAdd(list, line);
  struct Case {
    const char* what;
    std::function<bool()> act;
  };
  // Positions count from the list's own corner. Three lines fill only its top, so y = 200 and
  // below is empty space, while 20, 5 further down hits the first line.
  const Case cases[] = {
      {"a click on the empty part", [&] { return driver.clickAt(list, 100, 200); }},
      {"a click on the empty part after a click on the list",
       [&] { return driver.clickAt(list, 100, 250) && driver.clickAt(list, 10, 240); }},
      {"Ctrl+Space on the selected line", [&] { return driver.pressKeys(list, "Ctrl+Space"); }},
      {"Ctrl+Space twice", [&] { return driver.pressKeys(list, "Ctrl+Space, Ctrl+Space"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(platform->listSetSelection(list, 1));
    ASSERT_TRUE(c.act());
    // A selection change that comes only with later events must also be caught.
    driver.processEvents(0);
    EXPECT_EQ(platform->listSelection(list), 1);
  }
  // The mouse and the keyboard still move it from line to line.
  ASSERT_TRUE(driver.clickAt(list, 20, 5));
  EXPECT_EQ(platform->listSelection(list), 0);
  ASSERT_TRUE(driver.pressKeys(list, "Down, Down"));
  EXPECT_EQ(platform->listSelection(list), 2);
  // The program itself still clears it.
  EXPECT_TRUE(platform->listSetSelection(list, -1));
  EXPECT_EQ(platform->listSelection(list), -1);
}

TEST_F(ControlTest, SunkenEditAndListDrawTheirEdgeOnTheirOuterPixels) {
  const WindowHandle main = makeWindow();  // black client area
  const Rect edit{7, 28, 299, 48};
  const Rect list{7, 74, 299, 337};
  ASSERT_TRUE(makeSunkenControl(*platform, main, "EDIT", edit));
  ASSERT_TRUE(makeSunkenControl(*platform, main, "LISTBOX", list));
  driver.processEvents(0);
  // The parent is grabbed, not the control, so the rectangles given at creation serve directly as
  // pixel positions, and the pixels just outside can be read too.
  const ClientPixels grab = driver.grabClient(main);
  for (const auto& [what, r] : {std::pair{"edit", edit}, std::pair{"list", list}}) {
    SCOPED_TRACE(what);
    // The middle of each side is sampled, away from the corners where two edge colours meet.
    const int midX = (r.left + r.right) / 2;
    const int midY = (r.top + r.bottom) / 2;
    // The classic sunken edge: grey above and left, white below and right,
    // from the first pixel of the rectangle to its last.
    EXPECT_EQ(grab.at(r.left, midY), 0x808080u);
    EXPECT_EQ(grab.at(midX, r.top), 0x808080u);
    // For right = 299 the last pixel inside is 298, and 299 already belongs to the window.
    EXPECT_EQ(grab.at(r.right - 1, midY), 0xFFFFFFu);
    EXPECT_EQ(grab.at(midX, r.bottom - 1), 0xFFFFFFu);
    EXPECT_EQ(grab.at(r.left + 1, midY), 0x000000u);
    EXPECT_EQ(grab.at(midX, r.top + 1), 0x000000u);
    // Outside it, the window's own background.
    EXPECT_EQ(grab.at(r.left - 1, midY), 0x000000u);
    EXPECT_EQ(grab.at(r.right, midY), 0x000000u);
  }
}

TEST_F(ControlTest, ALongListLineRunsToTheListsEdgeWithoutAnEllipsis) {
  const WindowHandle main = makeWindow();
  const Rect at{7, 74, 299, 337};
  const WindowHandle list = makeSunkenControl(*platform, main, "LISTBOX", at);
  // The text must be wider than the 292-pixel list, or the test would prove nothing.
  platform->listAdd(list, std::string(80, 'H'));
  driver.processEvents(0);
  const ClientPixels grab = driver.grabClient(main);
  // The upper half of the first line, in the last columns inside the edge:
  // letters reach there; an ellipsis would leave only dots at the baseline.
  int ink = 0;
  // For this rectangle the area is rows 78 to 82 and columns 291 to 296, just short of the edge on
  // the right.
  for (int y = at.top + 4; y < at.top + 9; ++y) {
    for (int x = at.right - 8; x < at.right - 2; ++x) {
      // Only pure black counts as ink, so the blended pixels of smoothed letters are left out; one
      // black pixel is enough.
      if (grab.at(x, y) == 0x000000u)
        ++ink;
    }
  }
  EXPECT_GT(ink, 0) << "the line ends short of the edge";
}

}  // namespace
}  // namespace lundrove::platform::qt
