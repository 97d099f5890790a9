// Message boxes: the button pressed comes back, the box says what it was
// given, and other windows keep working while it waits.
#include <algorithm>
#include <optional>
#include <string>

#include "tests/platform/qt/qt_test_support.h"

namespace lundrove::platform::qt {
namespace {

using MessageBoxTest = QtPlatformTest;

// Every box below gets this caption, so the cases differ only in text, type and owner. It is plain
// ASCII and reads the same in Windows-1252 and UTF-8.
const char kCaption[] = "Lundrove Version 1.0";

// messageBox returns only once its box is closed, so each press is queued before the call.
TEST_F(MessageBoxTest, ReturnsTheButtonPressed) {
  struct Case {
    std::uint32_t type;
    const char* press;
    int expected;
    std::vector<std::string> buttons;
  };
  const Case cases[] = {
      {MB_YESNO | MB_ICONQUESTION, "&Oui", IDYES, {"&Oui", "&Non"}},
      {MB_YESNO | MB_ICONQUESTION, "&Non", IDNO, {"&Oui", "&Non"}},
      {MB_OK | MB_ICONEXCLAMATION, "OK", IDOK, {"OK"}},
      {MB_OKCANCEL, "Annuler", IDCANCEL, {"OK", "Annuler"}},
      {MB_YESNOCANCEL, "Oui", IDYES, {"&Oui", "&Non", "Annuler"}},  // "&" may be left out
  };
  for (const Case& c : cases) {
    driver.answerNextBox(c.press);
    EXPECT_EQ(platform->messageBox({}, "Question ?", kCaption, c.type), c.expected) << c.press;
    ASSERT_FALSE(driver.boxesSeen().empty());
    auto buttons = driver.boxesSeen().back().buttons;
    // Both lists are sorted because the order of the buttons on screen is not part of what is
    // checked.
    std::sort(buttons.begin(), buttons.end());
    auto expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected) << c.press;
  }
  // Every queued press was used by a box, and no box outlived its call.
  EXPECT_EQ(driver.pendingAnswers(), 0u);
  EXPECT_FALSE(driver.openBox());
}

TEST_F(MessageBoxTest, ShowsItsCaptionTextAndIconExactly) {
  struct Case {
    std::uint32_t type;
    std::uint32_t icon;
  };
  // Trailing spaces and Windows-1252 letters belong to the text.
  const std::string text =
      "Erreur 02: Le fichier pak ne poss\xE8"
      "de aucuns fichiers !            ";
  for (const Case c : {Case{MB_ICONEXCLAMATION, MB_ICONEXCLAMATION},
                       Case{MB_YESNO | MB_ICONQUESTION, MB_ICONQUESTION},
                       Case{MB_ICONINFORMATION, MB_ICONINFORMATION}, Case{MB_ICONHAND, MB_ICONHAND},
                       Case{MB_OK, 0}}) {
    // MB_TYPEMASK drops the icon bits: MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 & 0xF gives 4,
    // MB_YESNO. Comparing the whole type would miss it and press an "OK" that the box does not
    // have.
    driver.answerNextBox((c.type & MB_TYPEMASK) == MB_YESNO ? "&Non" : "OK");
    (void)platform->messageBox({}, text, kCaption, c.type);
    ASSERT_FALSE(driver.boxesSeen().empty());
    const BoxInfo& box = driver.boxesSeen().back();
    EXPECT_EQ(box.caption, kCaption);
    // The driver gives box text back in the Windows-1252 bytes it was passed, unlike the file
    // dialog's title, which it reports decoded.
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.icon, c.icon);
  }
}

// Qt can recognise markup in a string by itself and would then show formatting in place of the
// tags, so the box has to treat its text as plain.
TEST_F(MessageBoxTest, MarkupInTheTextIsShownAsItIs) {
  driver.answerNextBox("OK");
  (void)platform->messageBox({}, "<b>a.pak</b> & <i>", kCaption, MB_OK);
  ASSERT_FALSE(driver.boxesSeen().empty());
  EXPECT_EQ(driver.boxesSeen().back().text, "<b>a.pak</b> & <i>");
}

TEST_F(MessageBoxTest, TheMainWindowStaysUsableWhileABoxIsOpen) {
  const WindowHandle main = makeWindow();
  ASSERT_TRUE(makeControl(main, "BUTTON", 0, 104, "Notes personnelles"));
  bool clickedDuringBox = false;
  // The callback runs while the box is open and before "Oui" is pressed. The box has no owner, so
  // the main window must still accept the click.
  driver.answerNextBox("&Oui", [&] { clickedDuringBox = driver.clickControl(main, 104); });
  EXPECT_EQ(platform->messageBox({}, "Etes-vous s\xFBr ?", kCaption, MB_YESNO | MB_ICONQUESTION),
            IDYES);
  EXPECT_TRUE(clickedDuringBox);
  const auto commands = received(WM_COMMAND);
  // One command, no more: the click reached the window procedure during the wait and was not
  // delivered a second time afterwards.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(loWord(commands[0].wParam), 104);
}

TEST_F(MessageBoxTest, BoxesNestWhenACommandOpensAnotherOne) {
  // A command run while a box waits may open its own box; each gets its answer.
  int inner = 0;
  // The outer box has already taken its own answer when the callback runs, so the "OK" queued
  // inside goes to the inner box. The inner call must return before the outer box gets its "Non".
  driver.answerNextBox("&Non", [&] {
    driver.answerNextBox("OK");
    inner = platform->messageBox({}, "Erreur", kCaption, MB_OK | MB_ICONEXCLAMATION);
  });
  EXPECT_EQ(platform->messageBox({}, "Question", kCaption, MB_YESNO), IDNO);
  EXPECT_EQ(inner, IDOK);
}

// The callback answers the inner box "Oui" and posts the quit; only then is "Non" pressed on the
// outer box. That press comes too late, so the outer call returns 0, which is no button's
// identifier, while the inner one keeps its IDYES.
TEST_F(MessageBoxTest, AQuitEndsEveryWaitingBoxAndDialogUnanswered) {
  // Regression: the quit confirmation answered Oui while the close
  // confirmation waited ended the program only once that box was answered.
  int inner = -1;
  driver.answerNextBox("&Non", [&] {
    driver.answerNextBox("&Oui");
    inner = platform->messageBox({}, "Quitter ?", kCaption, MB_YESNO | MB_ICONQUESTION);
    if (inner == IDYES) {
      platform->postQuitMessage(0);
    }
  });
  EXPECT_EQ(platform->messageBox({}, "Fermer ?", kCaption, MB_YESNO | MB_ICONQUESTION), 0);
  EXPECT_EQ(inner, IDYES);
  EXPECT_FALSE(driver.openBox());
  // Until the loop has ended, no box or dialog opens.
  EXPECT_EQ(platform->messageBox({}, "Erreur", kCaption, MB_OK), 0);
  FileDialogRequest request;
  request.title = "Ouvrir un fichier PAK";
  request.filterDescription = "Fichier PAK (*.pak)";
  request.filterPattern = "*.pak";
  // No answer is queued for this call or for the box before it: with the quit pending, both return
  // without opening anything.
  EXPECT_EQ(platform->getOpenFileName(request).outcome, FileDialogOutcome::Cancelled);
  // The two are "Fermer ?" and "Quitter ?"; the "Erreur" box asked for after the quit left no
  // record.
  EXPECT_EQ(driver.boxesSeen().size(), 2u);
  EXPECT_TRUE(driver.fileDialogsSeen().empty());
  // Running the loop uses up the pending quit and lets boxes and dialogs open again. The second
  // quit below needs a run of its own for the same reason.
  EXPECT_EQ(platform->runMessageLoop(), 0);

  // A file dialog waiting when the quit comes is cancelled, whatever it is
  // answered afterwards.
  driver.answerNextFileDialog((folder / "x.pak").string(), [&] { platform->postQuitMessage(0); });
  EXPECT_EQ(platform->getOpenFileName(request).outcome, FileDialogOutcome::Cancelled);
  EXPECT_EQ(platform->runMessageLoop(), 0);
  // Once the loop has ended, boxes open again.
  driver.answerNextBox("OK");
  EXPECT_EQ(platform->messageBox({}, "Erreur", kCaption, MB_OK), IDOK);
}

TEST_F(MessageBoxTest, ABoxGoesWithItsOwnerAndReturnsZero) {
  const WindowHandle main = makeWindow();
  // The owner is destroyed before "OK" is pressed, so the box closes with it and the press does
  // not count: the result is 0, not IDOK.
  driver.answerNextBox("OK", [&] { (void)platform->destroyWindow(main); });
  EXPECT_EQ(platform->messageBox(main, "Erreur", kCaption, MB_OK), 0);
  EXPECT_FALSE(driver.openBox());
}

TEST_F(MessageBoxTest, EveryTextIsWrappedInsideTheScreenWithEveryCharacterShown) {
  const std::string longTitle = std::string(196, 'n') + ".pak";
  struct Case {
    const char* what;
    std::string text;
    std::uint32_t type;
  };
  // The hard cases are runs without a space, which cannot be wrapped between words: the
  // 200-character title (196 letters and ".pak"), 600 letters W, and a path of 250 letters after a
  // slash. The trailing spaces must survive the wrapping too.
  const Case cases[] = {
      {"close confirmation with a 200-character title",
       "Etes-vous s\xFBr de vouloir fermer le fichier pak \"" + longTitle + "\"?" +
           std::string(14, ' '),
       MB_YESNO | MB_ICONQUESTION},
      {"one word of 600 characters", std::string(600, 'W'), MB_OK | MB_ICONEXCLAMATION},
      {"a path in a line of words",
       "Erreur 03: Impossible d'ouvrir le fichier \"/" + std::string(250, 'd') + "\" !",
       MB_OK | MB_ICONEXCLAMATION},
      {"a short text",
       "Erreur 02: Le fichier pak ne poss\xE8"
       "de aucuns fichiers !            ",
       MB_OK | MB_ICONEXCLAMATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stays empty if the callback never runs, which the assertion after the call catches before
    // the layout is read.
    std::optional<BoxLayout> layout;
    std::string spoken;
    driver.answerNextBox((c.type & MB_TYPEMASK) == MB_YESNO ? "&Non" : "OK", [&] {
      // Lets the box finish its pending layout and painting events before it is measured.
      driver.processEvents(20);
      layout = driver.openBoxLayout();
      spoken = driver.openBoxSpokenText();
    });
    (void)platform->messageBox({}, c.text, kCaption, c.type);
    ASSERT_TRUE(layout.has_value());
    const Rect& box = layout->frame;
    const Rect& screen = layout->screen;
    EXPECT_GE(box.left, screen.left);
    EXPECT_GE(box.top, screen.top);
    EXPECT_LE(box.right, screen.right);
    EXPECT_LE(box.bottom, screen.bottom);
    const Rect& label = layout->label;
    EXPECT_GE(label.left, box.left);
    EXPECT_LE(label.right, box.right);
    EXPECT_LE(label.bottom, box.bottom);
    // No line runs past the label, and every line is within its height.
    EXPECT_LE(layout->widestLine, label.width());
    EXPECT_LE(layout->neededHeight, label.height());
    // The text itself is unchanged, for a screen reader too.
    EXPECT_EQ(driver.boxesSeen().back().text, c.text);
    // Wrapping must leave no trace in the text: a break character inserted into the run of W would
    // make this comparison fail.
    EXPECT_EQ(spoken, c.text);
  }
}

}  // namespace
}  // namespace lundrove::platform::qt
