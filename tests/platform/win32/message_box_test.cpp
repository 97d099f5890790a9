// Message boxes of the Win32 backend: the system's box with French button
// texts on a system of any language, and no window blocked while it waits.
#include "tests/platform/win32/win32_test_support.h"

namespace lundrove::platform::win32 {
namespace {

using MessageBoxTest = Win32PlatformTest;

const std::wstring kCaption = L"Lundrove Version 1.0";

TEST_F(MessageBoxTest, ButtonsReadInFrenchAndAnswerWithTheirResult) {
  // One box to open: its type, the buttons to read with the text expected on them, and the id to
  // press, which is also the answer expected from messageBox.
  struct Case {
    std::uint32_t type;
    std::vector<std::pair<int, std::wstring>> buttons;
    int pressed;
  };
  const Case cases[] = {
      {MB_YESNO | MB_ICONQUESTION, {{IDYES, L"&Oui"}, {IDNO, L"&Non"}}, IDYES},
      {MB_YESNO | MB_ICONQUESTION, {{IDYES, L"&Oui"}, {IDNO, L"&Non"}}, IDNO},
      {MB_OK | MB_ICONEXCLAMATION, {{IDOK, L"OK"}}, IDOK},
      {MB_OKCANCEL, {{IDOK, L"OK"}, {IDCANCEL, L"Annuler"}}, IDCANCEL},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, std::wstring>> seen;
    // The captures by reference hold because messageBox returns after this attempt has pressed a
    // button, within the same turn of the loop.
    whileOpen([&] {
      const HWND box = findDialogWindow(kCaption);
      if (box == nullptr)
        return false;
      // Read before the press, while the box still exists. A button that is missing gives an empty
      // text and so fails the comparison of seen with c.buttons.
      for (const auto& [id, text] : c.buttons) {
        seen.emplace_back(id, itemText(box, id));
      }
      pressButton(box, c.pressed);
      return true;
    });
    const int answer = platform->messageBox({},
                                            "Etes-vous s\xFBr de vouloir supprimer tous les "
                                            "fichiers du pak ?           ",
                                            "Lundrove Version 1.0", c.type);
    EXPECT_EQ(answer, c.pressed);
    EXPECT_EQ(seen, c.buttons);
  }
}

TEST_F(MessageBoxTest, TheTextIsShownWholeAndAsItIs) {
  // The literal is split after \xE8 because a hexadecimal escape takes in all the hexadecimal
  // digits that follow: the d and e of "de" would become part of it. The spaces at the end are
  // part of the text and must be shown too.
  const std::string text =
      "Erreur 02: Le fichier pak ne poss\xE8"
      "de aucuns fichiers !            ";
  std::wstring shown;
  whileOpen([&] {
    const HWND box = findDialogWindow(kCaption);
    if (box == nullptr)
      return false;
    // The box's text is its static control's (the system numbers it 0xFFFF).
    shown = itemText(box, 0xFFFF);
    pressButton(box, IDOK);
    return true;
  });
  EXPECT_EQ(platform->messageBox({}, text, "Lundrove Version 1.0", MB_OK | MB_ICONEXCLAMATION),
            IDOK);
  EXPECT_EQ(shown, L"Erreur 02: Le fichier pak ne poss\u00e8de aucuns fichiers !            ");
}

TEST_F(MessageBoxTest, OtherWindowsKeepWorkingWhileABoxWaits) {
  const WindowHandle main = makeWindow();
  const WindowHandle button = makeControl(main, "BUTTON", 0, 505, "&Quitter");
  bool enabledMeanwhile = false;
  std::size_t commandsMeanwhile = 0;
  whileOpen([&] {
    const HWND box = findDialogWindow(kCaption);
    if (box == nullptr)
      return false;
    // Both the state and the click are taken while the box is up; after the press they would prove
    // nothing about the wait.
    enabledMeanwhile = IsWindowEnabled(backend.hwnd(main)) != FALSE;
    // SendMessageW returns once the click has been handled, so the command is already recorded
    // when it is counted on the next line.
    SendMessageW(backend.hwnd(button), BM_CLICK, 0, 0);
    commandsMeanwhile = received(WM_COMMAND).size();
    pressButton(box, IDNO);
    return true;
  });
  // The empty handle gives this box no owner.
  EXPECT_EQ(platform->messageBox({}, "Quitter ?", "Lundrove Version 1.0", MB_YESNO), IDNO);
  EXPECT_TRUE(enabledMeanwhile);
  EXPECT_EQ(commandsMeanwhile, 1u);
  // A box with an owner leaves it working too.
  whileOpen([&] {
    const HWND box = findDialogWindow(kCaption);
    if (box == nullptr)
      return false;
    // Written again by this attempt, so the true left by the first box cannot satisfy the last
    // check.
    enabledMeanwhile = IsWindowEnabled(backend.hwnd(main)) != FALSE;
    pressButton(box, IDOK);
    return true;
  });
  // A plain system box disables its owner while it waits; here main must stay enabled.
  EXPECT_EQ(platform->messageBox(main, "A propos", "Lundrove Version 1.0", MB_OK), IDOK);
  EXPECT_TRUE(enabledMeanwhile);
}

TEST_F(MessageBoxTest, ABoxOpenedWhileAnotherWaitsGetsFrenchButtonsToo) {
  std::wstring innerYes;
  int inner = 0;
  whileOpen([&] {
    const HWND outer = findDialogWindow(kCaption);
    if (outer == nullptr)
      return false;
    // Queued from inside the outer attempt, before the call that blocks. tryAttempts has taken the
    // outer attempt off the list by then, so the second box's loop runs just this new one. The two
    // captions differ, so each attempt finds its own box.
    whileOpen([&] {
      const HWND box = findDialogWindow(L"second");
      if (box == nullptr)
        return false;
      innerYes = itemText(box, IDYES);
      pressButton(box, IDYES);
      return true;
    });
    // Blocks inside the outer attempt until the second box is answered. The outer box is pressed
    // after that, so the boxes close in the reverse of the order they opened.
    inner = platform->messageBox({}, "Encore ?", "second", MB_YESNO);
    pressButton(outer, IDNO);
    return true;
  });
  EXPECT_EQ(platform->messageBox({}, "Fermer ?", "Lundrove Version 1.0", MB_YESNO), IDNO);
  EXPECT_EQ(inner, IDYES);
  EXPECT_EQ(innerYes, L"&Oui");
}

TEST_F(MessageBoxTest, AQuitAskedDuringABoxEndsTheLoopOnceTheBoxIsAnswered) {
  // As the close confirmation does when the menu's Quitter is chosen while
  // another box waits: the waiting box is still answered.
  int answer = 0;
  bool openAfterQuit = false;
  // Looks for no dialog: it runs at the first tick of runMessageLoop, so that the box is opened
  // from within the program's loop.
  whileOpen([&] {
    // The inner attempt refers to this variable, which lives until messageBox below has returned
    // and the inner attempt is finished.
    bool quitAsked = false;
    whileOpen([&] {
      const HWND box = findDialogWindow(kCaption);
      if (box == nullptr)
        return false;
      if (!quitAsked) {
        platform->postQuitMessage(0);
        quitAsked = true;
        return false;  // look again: the box must still be there
      }
      openAfterQuit = true;
      pressButton(box, IDYES);
      return true;
    });
    answer = platform->messageBox({}, "Quitter ?", "Lundrove Version 1.0", MB_YESNO);
    return true;
  });
  // The quit was posted while the box's own loop was running. It has to outlast that loop and
  // reach this one, or the test would hang here.
  EXPECT_EQ(platform->runMessageLoop(), 0);
  EXPECT_TRUE(openAfterQuit);
  // Set by messageBox after the quit, which shows that the press counted and the box was not
  // simply closed.
  EXPECT_EQ(answer, IDYES);
}

}  // namespace
}  // namespace lundrove::platform::win32
