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

TEST_F(MessageBoxTest, AQuitEndsAWaitingBoxUnansweredAndOpensNoOther) {
  // As when the menu's Quitter is confirmed while the close confirmation
  // waits: the program ends at once, that box unanswered, as the system's
  // quit message does.
  int answer = -1;
  int later = -1;
  bool quitAsked = false;
  bool stillOpenAfterQuit = false;
  whileOpen([&] {
    whileOpen([&] {
      if (findDialogWindow(kCaption) == nullptr)
        return false;
      platform->postQuitMessage(0);
      quitAsked = true;
      // Looks once more: a box still open is answered, so that the test
      // ends either way.
      whileOpen([&] {
        const HWND box = findDialogWindow(kCaption);
        if (box == nullptr)
          return true;
        stillOpenAfterQuit = true;
        pressButton(box, IDYES);
        pressButton(box, IDOK);
        return false;  // and any box after it
      });
      return true;
    });
    answer = platform->messageBox({}, "Fermer ?", "Lundrove Version 1.0", MB_YESNO);
    later = platform->messageBox({}, "Erreur", "Lundrove Version 1.0", MB_OK);
    return true;
  });
  EXPECT_EQ(platform->runMessageLoop(), 0);
  // The last look, from a loop of the test's own.
  for (const DWORD end = GetTickCount() + 300; GetTickCount() < end; Sleep(10)) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
  }
  EXPECT_TRUE(quitAsked);
  EXPECT_FALSE(stillOpenAfterQuit);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(later, 0);
}

}  // namespace
}  // namespace lundrove::platform::win32
