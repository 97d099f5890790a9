// What the desktop hands the Win32 backend: menu keys, dropped files, the
// command line's path, and the current folder they lead to.
#include <cstring>

#include "platform/win32/win32_text.h"
#include "tests/platform/win32/win32_test_support.h"

// After the backend's headers: the contract comes before the system's.
#include <shlobj.h>

namespace lundrove::platform::win32 {
namespace {

using DesktopTest = Win32PlatformTest;

// Presses the keys as the keyboard would: the modifier held, the letter
// pressed.
void pressWith(WORD modifier, WORD key) {
  INPUT inputs[4] = {};
  const WORD keys[4] = {modifier, key, key, modifier};
  for (int i = 0; i < 4; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = keys[i];
    inputs[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(4, inputs, sizeof(INPUT));
}

void pressControlAnd(WORD key) {
  pressWith(VK_CONTROL, key);
}

TEST_F(DesktopTest, ButtonLettersAreUnderlinedButNoAltKeyPressesAButton) {
  // As in the Qt backend: Alt+C must not rebuild, Alt+V must not confirm
  // dialog 400, Alt+A must not cancel it.
  const WindowHandle main = makeWindow();
  ASSERT_TRUE(platform->setMenu(main, platform->loadMenu(501)));
  ASSERT_TRUE(platform->setAccelerators(main, platform->loadAccelerators(501)));
  const WindowHandle build = makeControl(main, "BUTTON", BS_PUSHBUTTON, 100,
                                         "&Cr\xE9"
                                         "er le fichier PAK");
  const WindowHandle dialog = platform->createDialog(400, {}, recorder());
  ASSERT_TRUE(build && dialog);
  whileOpen([&] {
    SetForegroundWindow(backend.hwnd(main));
    platform->setFocus(build);
    pressWith(VK_MENU, 'C');
    whileOpen([&] {
      SetForegroundWindow(backend.hwnd(dialog));
      platform->setFocus(platform->dialogItem(dialog, 402));
      pressWith(VK_MENU, 'V');
      pressWith(VK_MENU, 'A');
      whileOpen([&] {
        platform->postQuitMessage(0);
        return true;
      });
      return true;
    });
    return true;
  });
  EXPECT_EQ(platform->runMessageLoop(), 0);
  EXPECT_TRUE(received(WM_COMMAND).empty());
  EXPECT_TRUE(platform->isWindow(dialog));
  EXPECT_EQ(platform->getWindowText(build).text,
            "&Cr\xE9"
            "er le fichier PAK");
}

// A drop of these files, as the shell hands it over: a DROPFILES block
// followed by the NUL-separated wide paths.
HDROP makeDrop(const std::vector<std::wstring>& paths) {
  // Begins at 1 for the extra NUL that ends the list; each path adds its length and its own NUL.
  // Paths of 2 and 1 characters need 1 + 3 + 2 = 6.
  std::size_t characters = 1;
  for (const std::wstring& path : paths) {
    characters += path.size() + 1;
  }
  const std::size_t size = sizeof(DROPFILES) + characters * sizeof(wchar_t);
  // GHND gives movable memory filled with zeros. It has to be locked to get an address, and the
  // header fields not set below stay 0.
  const HGLOBAL memory = GlobalAlloc(GHND, size);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  // An offset from the start of the block, not a pointer: the paths begin right behind the header.
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(header) + sizeof(DROPFILES));
  for (const std::wstring& path : paths) {
    std::memcpy(text, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    text += path.size() + 1;
  }
  *text = L'\0';
  GlobalUnlock(memory);
  // The block is not freed here, because the drop must still exist when its message is handled.
  return static_cast<HDROP>(memory);
}

TEST_F(DesktopTest, MenuKeysSendTheirCommandUnlessTheItemIsGrayed) {
  const WindowHandle main = makeWindow();
  const MenuHandle menu = platform->loadMenu(501);
  ASSERT_TRUE(platform->setMenu(main, menu));
  const AcceleratorHandle keys = platform->loadAccelerators(501);
  ASSERT_TRUE(keys);
  ASSERT_TRUE(platform->setAccelerators(main, keys));
  // Simulated keys reach the window with the foreground and the focus, so both are set before the
  // loop starts.
  SetForegroundWindow(backend.hwnd(main));
  platform->setFocus(main);
  whileOpen([&] {
    pressControlAnd('O');  // "&Ouvrir un PAK"
    pressControlAnd('W');  // "&Fermer le PAK", grayed
    // The quit is posted from a nested step and not beside the key presses, as it has to come
    // after the input they put in the queue.
    whileOpen([&] {
      platform->postQuitMessage(0);
      return true;
    });
    return true;
  });
  EXPECT_EQ(platform->runMessageLoop(), 0);
  const auto commands = received(WM_COMMAND);
  // One command for two key presses: the W key finds its item, 504, grayed and sends nothing.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, makeWParam(503, kCommandFromAccelerator));
  EXPECT_EQ(commands[0].lParam, 0);
  EXPECT_FALSE(platform->setAccelerators(WindowHandle{}, keys));
  EXPECT_FALSE(platform->loadAccelerators(400));
}

TEST_F(DesktopTest, ADropGivesItsPathsForAsLongAsItsMessageLasts) {
  const WindowHandle main = makeWindow();
  ASSERT_TRUE(platform->acceptDroppedFiles(main, true));
  std::vector<HandedPath> seen;
  DropHandle drop;
  WindowClass dropping;
  dropping.name = "DROPPING";
  dropping.procedure = [&](WindowHandle, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t) -> std::intptr_t {
    if (message == WM_DROPFILES) {
      drop = dropFromWParam(wParam);
      seen = platform->droppedFiles(drop);
      platform->postQuitMessage(0);
    }
    return 0;
  };
  ASSERT_TRUE(platform->registerClass(dropping));
  WindowParams params;
  params.className = "DROPPING";
  params.style = WS_VISIBLE | WS_SYSMENU;
  params.width = 200;
  params.height = 100;
  const WindowHandle target = platform->createWindow(params);
  ASSERT_TRUE(platform->acceptDroppedFiles(target, true));
  PostMessageW(backend.hwnd(target), WM_DROPFILES,
               reinterpret_cast<WPARAM>(
                   makeDrop({L"C:\\Donn\u00e9es\\caf\u00e9.pak", L"C:\\\u0416\u0443\u0440.pak"})),
               0);
  EXPECT_EQ(platform->runMessageLoop(), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].status, PathStatus::Ok);
  EXPECT_EQ(seen[0].path,
            "C:\\Donn\xC3\xA9"
            "es\\caf\xC3\xA9.pak");
  // Any character of the system is handed over, shown with "?" for what
  // Windows-1252 lacks.
  EXPECT_EQ(seen[1].status, PathStatus::Ok);
  EXPECT_EQ(seen[1].path, "C:\\\xD0\x96\xD1\x83\xD1\x80.pak");
  EXPECT_EQ(seen[1].shown, "C:\\???.pak");
  EXPECT_TRUE(platform->droppedFiles(drop).empty());  // gone with its message
  EXPECT_FALSE(platform->acceptDroppedFiles(WindowHandle{}, true));
}

// Taking drops is the window's style bit that the system's drag reads, set
// and cleared again, the window's other extended styles kept.
TEST_F(DesktopTest, TakingDropsSetsAndClearsTheWindowsAcceptFilesStyle) {
  const WindowHandle main = makeWindow();
  const HWND window = backend.hwnd(main);
  const auto extendedStyle = [window] {
    return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  };
  const DWORD before = extendedStyle();
  ASSERT_EQ(before & WS_EX_ACCEPTFILES, 0u);
  ASSERT_TRUE(platform->acceptDroppedFiles(main, true));
  EXPECT_EQ(extendedStyle(), before | WS_EX_ACCEPTFILES);
  ASSERT_TRUE(platform->acceptDroppedFiles(main, false));
  EXPECT_EQ(extendedStyle(), before);
}

// The quick look for words after the program's name agrees with the
// system's splitter on every kind of name: quoted (with blanks inside, with
// no closing quote), unquoted, followed by blanks only or by a word.
TEST(CommandLineWords, WordsAfterTheProgramsNameAreSeenAsTheSystemSplitsThem) {
  const wchar_t* const lines[] = {
      L"lundrove.exe",
      L"lundrove.exe ",
      L"lundrove.exe \t ",
      L"lundrove.exe jeu.pak",
      L"lundrove.exe\tjeu.pak",
      L"\"C:\\Program Files\\Lundrove\\lundrove.exe\"",
      L"\"C:\\Program Files\\Lundrove\\lundrove.exe\"  ",
      L"\"C:\\Program Files\\Lundrove\\lundrove.exe\" \"C:\\Jeux\\pak0.pak\"",
      L"\"C:\\Program Files\\Lundrove\\lundrove.exe\"jeu.pak",
      L"\"C:\\Program Files\\Lundrove\\lundrove.exe jeu.pak",
      L"\"\"",
      L"\"\" jeu.pak",
      L" jeu.pak",
  };
  for (const wchar_t* line : lines) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(line, &count);
    ASSERT_NE(words, nullptr);
    LocalFree(words);
    EXPECT_EQ(wordsFollowProgramName(line), count >= 2)
        << "words: " << count << " in " << *pathFromWide(line);
  }
}

TEST_F(DesktopTest, TheCurrentFolderFollowsTheFileItIsGiven) {
  const std::filesystem::path inside = folder / L"\u00e9t\u00e9";
  std::filesystem::create_directories(inside);
  const auto file = pathFromWide((inside / L"jeu.pak").wstring());
  ASSERT_TRUE(file);
  ASSERT_TRUE(platform->setCurrentFolderOf(*file));
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), inside));
  ASSERT_TRUE(platform->setCurrentFolderOf("C:\\jeu.pak"));
  EXPECT_EQ(std::filesystem::current_path().wstring(), L"C:\\");
  EXPECT_FALSE(platform->setCurrentFolderOf("C:\\nulle\\part\\jeu.pak"));
  EXPECT_EQ(std::filesystem::current_path().wstring(), L"C:\\");
  EXPECT_FALSE(platform->setCurrentFolderOf("jeu\x81.pak"));  // no UTF-8
}

}  // namespace
}  // namespace lundrove::platform::win32
