// What the desktop hands the program through the platform: menu keys, files
// dropped on a window, the file on the command line and the current folder.
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/qt/qt_test_support.h"

namespace lundrove::platform::qt {
namespace {

using DesktopTest = QtPlatformTest;

// Checks the four ways the desktop passes something to the program: menu keys arrive as
// WM_COMMAND, dropped files as WM_DROPFILES, the file on the command line as a HandedPath, and the
// current folder through setCurrentFolderOf. The driver plays the user, events are run where
// delivery comes late, and the recorded messages are compared. That record grows until it is
// cleared, so cases that count messages clear it first. A drop's files can be read only while its
// message is handled, so the drop tests use a window class that reads them on the spot.
constexpr std::uintptr_t kFromKey = kCommandFromAccelerator;

// --- Menu keys ---

TEST_F(DesktopTest, MenuKeysSendTheirCommandUnlessTheItemIsGrayed) {
  const WindowHandle main = makeWindow();
  const WindowHandle edit = makeControl(main, "EDIT", ES_AUTOHSCROLL, 0, "", WS_EX_CLIENTEDGE);
  // The menu and the key table share the number 501 but are loaded separately, and each must be
  // attached to the window.
  const MenuHandle menu = platform->loadMenu(501);
  const AcceleratorHandle keys = platform->loadAccelerators(501);
  ASSERT_TRUE(menu && keys);
  ASSERT_TRUE(platform->setMenu(main, menu));
  ASSERT_TRUE(platform->setAccelerators(main, keys));

  struct Case {
    const char* keys;
    std::uint32_t sent;  // 0: nothing
  };
  // 504 starts grayed.
  for (const Case c : {Case{"Ctrl+N", 502}, Case{"Ctrl+O", 503}, Case{"Ctrl+W", 0},
                       Case{"Ctrl+Q", 505}, Case{"Ctrl+X", 0}, Case{"O", 0}}) {
    // Without this, the count below would include the commands of the earlier cases.
    messages.clear();
    ASSERT_TRUE(driver.pressKeys(main, c.keys));
    const auto commands = received(WM_COMMAND);
    // Nothing is sent for three different reasons: Ctrl+W belongs to the grayed item 504, Ctrl+X
    // has no entry, and "O" lacks its Ctrl.
    if (c.sent == 0) {
      EXPECT_TRUE(commands.empty()) << c.keys;
      continue;
    }
    ASSERT_EQ(commands.size(), 1u) << c.keys;
    EXPECT_EQ(commands[0].window, main);
    // The low word is the command and the high word marks it as coming from a key, which tells it
    // from a button click with BN_CLICKED there.
    EXPECT_EQ(commands[0].wParam, makeWParam(static_cast<std::uint16_t>(c.sent), kFromKey));
    // No control sent the command, so there is no handle to pass.
    EXPECT_EQ(commands[0].lParam, 0);
  }

  // Greyed and enabled again with the items; the focus in a control of the
  // window still counts as the window.
  (void)platform->enableMenuItem(menu, 503, MF_GRAYED);
  (void)platform->enableMenuItem(menu, 504, MF_ENABLED);
  // With the focus in the edit line, the keys must still reach the table of the window around it.
  platform->setFocus(edit);
  messages.clear();
  ASSERT_TRUE(driver.pressKeys(main, "Ctrl+O"));
  ASSERT_TRUE(driver.pressKeys(main, "Ctrl+W"));
  const auto commands = received(WM_COMMAND);
  // One command for two keys: Ctrl+O is now grayed and silent, while Ctrl+W sends 504. The state
  // is read at each key press, not when the table is attached.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, makeWParam(504, kFromKey));

  // Taken away, the keys do nothing.
  ASSERT_TRUE(platform->setAccelerators(main, {}));
  messages.clear();
  ASSERT_TRUE(driver.pressKeys(main, "Ctrl+Q"));
  EXPECT_TRUE(received(WM_COMMAND).empty());
}

TEST_F(DesktopTest, MenuKeysPressedInAnotherWindowAreNotTranslated) {
  const WindowHandle main = makeWindow();
  // The second window is tied to the first, yet the first one's key table must not serve it.
  const WindowHandle other = makeWindow(WS_VISIBLE | WS_SYSMENU, 300, 70, main);
  ASSERT_TRUE(platform->setAccelerators(main, platform->loadAccelerators(501)));
  ASSERT_TRUE(driver.pressKeys(other, "Ctrl+Q"));
  EXPECT_TRUE(received(WM_COMMAND).empty());
  // A window without a menu sends every key of its table.
  ASSERT_TRUE(driver.pressKeys(main, "Ctrl+W"));
  // The loaded menu grays 504, but this window has no menu, so nothing holds the command back.
  ASSERT_EQ(received(WM_COMMAND).size(), 1u);
  EXPECT_EQ(received(WM_COMMAND)[0].wParam, makeWParam(504, kFromKey));
}

TEST_F(DesktopTest, ButtonLettersAreUnderlinedButNoAltKeyPressesAButton) {
  // Regression: each "&" made Alt+letter a key of its button, so Alt+C
  // rebuilt the archive without a question and Alt+V confirmed dialog 400.
  const WindowHandle main = makeWindow();
  ASSERT_TRUE(platform->setMenu(main, platform->loadMenu(501)));
  ASSERT_TRUE(platform->setAccelerators(main, platform->loadAccelerators(501)));
  const WindowHandle build = makeControl(main, "BUTTON", BS_PUSHBUTTON, 100,
                                         "&Cr\xE9"
                                         "er le fichier PAK");
  // The button starts as "x" and gets its "&" afterwards, so a text set later is covered as well
  // as one given at creation.
  const WindowHandle remove = makeControl(main, "BUTTON", BS_PUSHBUTTON, 105, "x");
  ASSERT_TRUE(platform->setWindowText(remove, "&Supprimer le fichier..."));
  // The dialog reports to the same recorder, so a press of one of its buttons would show among the
  // messages.
  const WindowHandle dialog = platform->createDialog(400, {}, recorder());
  ASSERT_TRUE(build && remove && dialog);
  platform->setFocus(build);

  struct Case {
    WindowHandle window;
    const char* keys;
  };
  // The keys go to the window, straight to a focused button, and to the dialog. The last case
  // sends the dialog's letter to the main window, where it must not reach across.
  for (const Case c : {Case{main, "Alt+C"}, Case{main, "Alt+S"}, Case{build, "Alt+C"},
                       Case{dialog, "Alt+V"}, Case{dialog, "Alt+A"}, Case{main, "Alt+V"}}) {
    messages.clear();
    ASSERT_TRUE(driver.pressKeys(c.window, c.keys)) << c.keys;
    driver.processEvents(200);  // a button pressed by a key clicks a moment later
    EXPECT_TRUE(received(WM_COMMAND).empty()) << c.keys;
    // A dialog that closed without sending a command would slip past the check above.
    EXPECT_TRUE(platform->isWindow(dialog)) << c.keys;
  }
  // The letters are still drawn underlined.
  EXPECT_EQ(driver.shownText(build), "&Cr\u00e9er le fichier PAK");
  // For a button the driver reports the "&" that marks the underlined letter, while for a static
  // control it reports the text without it.
  EXPECT_EQ(driver.shownText(remove), "&Supprimer le fichier...");
  EXPECT_EQ(driver.shownText(platform->dialogItem(dialog, 402)), "&Valider");

  // The menu keeps its keys: Alt+F opens "Fichier", Ctrl+Q quits.
  ASSERT_TRUE(driver.pressKeys(main, "Alt+F"));
  driver.processEvents(50);
  // An open menu is recognised by a grab with some width.
  EXPECT_GT(driver.grabOpenMenu().width, 0);
  // An open Qt popup takes the keyboard, so it must be gone before Ctrl+Q is sent to the window.
  driver.closeMenus();
  messages.clear();
  ASSERT_TRUE(driver.pressKeys(main, "Ctrl+Q"));
  ASSERT_EQ(received(WM_COMMAND).size(), 1u);
  EXPECT_EQ(received(WM_COMMAND)[0].wParam, makeWParam(505, kFromKey));
}

// A compiled resource file of one accelerator table 501 with these entries
// (flags, key, command); the last one is marked as such.
std::vector<std::byte> resourceFileWithKeys(const std::vector<std::array<std::uint16_t, 3>>& keys) {
  std::vector<std::byte> out;
  // Numbers are written low byte first: 501, which is 0x01F5, becomes F5 01.
  const auto u16 = [&out](std::uint32_t v) {
    out.push_back(static_cast<std::byte>(v & 0xFF));
    out.push_back(static_cast<std::byte>((v >> 8) & 0xFF));
  };
  const auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  // Writes the header in front of each resource. Its fields add up to 32 bytes, the header length
  // stated in the second one, and a changed field must keep that sum. The 0xFFFF before the type
  // and the name says that a number follows rather than a string.
  const auto entry = [&](std::uint16_t type, std::uint16_t name, std::uint32_t size) {
    u32(size);
    u32(32);
    u16(0xFFFF);
    u16(type);
    u16(0xFFFF);
    u16(name);
    u32(0);
    u16(0);
    u16(0);
    u32(0);
    u32(0);
  };
  // A 32-bit resource file begins with an empty entry, which sets it apart from the older 16-bit
  // format.
  entry(0, 0, 0);
  // Type 9 is an accelerator table. Each key takes four 16-bit values, 8 bytes, so the data ends
  // on a multiple of four and needs no padding.
  entry(9, 501, static_cast<std::uint32_t>(keys.size() * 8));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The bit 0x80 marks the last entry. With a single key, i + 1 equals the size at once and that
    // entry is marked.
    u16(keys[i][0] | (i + 1 == keys.size() ? 0x80u : 0u));
    u16(keys[i][1]);
    u16(keys[i][2]);
    // Fills the entry up to its 8 bytes.
    u16(0);
  }
  return out;
}

TEST(AcceleratorTables, OnlyVirtualKeysEveryBackendTakesAreLoaded) {
  // Qt keeps using argc and argv for as long as its application object lives, so they are static
  // and stay valid after the test returns.
  static int argc = 1;
  static char name[] = "platform_qt_tests";
  static char* argv[] = {name, nullptr};
  constexpr std::uint16_t kVirtKey = 0x01, kShift = 0x04, kControl = 0x08, kAlt = 0x10;
  struct Case {
    const char* label;
    std::vector<std::array<std::uint16_t, 3>> keys;
    bool loads;
  };
  // In the second case the first key is valid and the second is not: one unsupported entry refuses
  // the whole table, rather than being dropped from it.
  const std::vector<Case> cases = {
      {"letters, digits, F1 and F12 with modifiers",
       {{kVirtKey | kControl, 'A', 1},
        {kVirtKey | kShift | kAlt, '7', 2},
        {kVirtKey, 0x70, 3},
        {kVirtKey | kControl | kShift, 0x7B, 4}},
       true},
      {"a character rather than a key", {{kVirtKey | kControl, 'O', 1}, {0, 'o', 2}}, false},
      {"the Enter key", {{kVirtKey, 0x0D, 1}}, false},
      {"F13", {{kVirtKey, 0x7C, 1}}, false},
  };
  for (const Case& c : cases) {
    // The bytes are declared before the platform, so they outlive it.
    const std::vector<std::byte> file = resourceFileWithKeys(c.keys);
    const auto platform = createQtPlatformWithResources(argc, argv, file);
    ASSERT_TRUE(platform);
    EXPECT_EQ(static_cast<bool>(platform->loadAccelerators(501)), c.loads) << c.label;
    // The file holds no table 502, so the number must really be looked up.
    EXPECT_FALSE(platform->loadAccelerators(502)) << c.label;
  }
}

// --- Dropped files ---

class DropTest : public DesktopTest {
 protected:
  void SetUp() override {
    // The base set-up must come first, since the lines below already use the platform.
    DesktopTest::SetUp();
    main = makeWindow();
    pathBox = makeControl(main, "EDIT", ES_AUTOHSCROLL, 0, "", WS_EX_CLIENTEDGE);
    ASSERT_TRUE(platform->acceptDroppedFiles(main, true));
    // What each drop held, read while its message is handled.
    WindowClass dropClass;
    dropClass.name = "DROPWINDOW";
    // Reads the files inside the handler, because the handle yields nothing afterwards. The handle
    // itself is kept so that a test can check exactly that.
    dropClass.procedure = [this](WindowHandle, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t) -> std::intptr_t {
      if (message == WM_DROPFILES) {
        drops.push_back(platform->droppedFiles(dropFromWParam(wParam)));
        lastDrop = dropFromWParam(wParam);
      }
      return 0;
    };
    // The class must be registered before makeDropWindow creates a window of it.
    ASSERT_TRUE(platform->registerClass(dropClass));
  }

  WindowHandle makeDropWindow() {
    WindowParams params;
    params.className = "DROPWINDOW";
    params.style = WS_VISIBLE | WS_SYSMENU;
    params.width = 486;
    params.height = 400;
    const WindowHandle window = platform->createWindow(params);
    // EXPECT is used because ASSERT returns without a value and would not compile in a function
    // that returns a handle.
    EXPECT_TRUE(platform->acceptDroppedFiles(window, true));
    return window;
  }

  // A path handed over as it is, shown in boxes as `shown` (Windows-1252).
  static HandedPath ok(const std::string& path, const std::string& shown) {
    return {PathStatus::Ok, path, shown};
  }
  // Fits plain ASCII paths only, where the system's bytes and the Windows-1252 bytes are the same.
  static HandedPath ok(const std::string& path) { return ok(path, path); }

  WindowHandle main;
  WindowHandle pathBox;
  // One element for each drop message, holding the files of that drop in order.
  std::vector<std::vector<HandedPath>> drops;
  DropHandle lastDrop;
};

TEST_F(DropTest, DroppedFilesReachTheWindowAfterTheDropInTheirOrder) {
  const WindowHandle window = makeDropWindow();
  const std::string spaced = (folder / "Jeux d'\u00e9t\u00e9" / "mon jeu.pak").string();
  const std::string other = (folder / "b.pak").string();
  ASSERT_TRUE(driver.dropFiles(window, 100, 100, {spaced, other}));
  EXPECT_TRUE(drops.empty()) << "handed over only once the drag has ended";
  driver.processEvents(20);
  ASSERT_EQ(drops.size(), 1u);
  // The path as the system names it, shown with its accented letters as
  // Windows-1252 bytes.
  const std::string win1252 = (folder / "Jeux d'\xE9t\xE9" / "mon jeu.pak").string();
  // The first path is expected in two spellings: UTF-8 to open the file and Windows-1252 to show
  // it.
  EXPECT_EQ(drops[0], (std::vector<HandedPath>{ok(spaced, win1252), ok(other)}));
  EXPECT_TRUE(platform->droppedFiles(lastDrop).empty()) << "the drop is gone afterwards";
}

TEST_F(DropTest, ADropWaitsForTheLoopWhileARepaintLetsEventsThrough) {
  // A copy repaints its progress window with pending events let through;
  // the drop must not run a command in the middle of it.
  const WindowHandle window = makeDropWindow();
  ASSERT_TRUE(driver.dropFiles(window, 100, 100, {(folder / "a.pak").string()}));
  // Both calls may let events through, and neither may deliver the drop. Only the event loop run
  // below does.
  platform->updateWindow(window);
  platform->sleep(1);
  EXPECT_TRUE(drops.empty());
  driver.processEvents(20);
  EXPECT_EQ(drops.size(), 1u);
}

// Any character of the system is handed over; only a path longer than the
// window's 259 characters is refused.
TEST_F(DropTest, PathsOfAnyCharacterAreHandedOverAndTooLongOnesRefused) {
  const WindowHandle window = makeDropWindow();
  const std::string foreign = (folder / "\u65e5\u672c.pak").string();
  // With the slash and the extension the path has 305 characters, over the limit of 259.
  const std::string tooLong = "/" + std::string(300, 'a') + ".pak";
  ASSERT_TRUE(driver.dropFiles(window, 10, 10, {foreign, tooLong}));
  driver.processEvents(20);
  ASSERT_EQ(drops.size(), 1u);
  ASSERT_EQ(drops[0].size(), 2u);
  // Each of the two characters becomes one "?", not one for each of its UTF-8 bytes.
  EXPECT_EQ(drops[0][0], ok(foreign, (folder / "??.pak").string()));
  // The path is left empty so that it cannot be opened by mistake, but the full name is kept for a
  // message. The refusal does not affect the other file of the same drop.
  EXPECT_EQ(drops[0][1], (HandedPath{PathStatus::TooLong, "", tooLong}));
}

TEST_F(DropTest, OnlyFilesOfferedForCopyOnAWindowThatTakesThemAreTaken) {
  const std::string file = (folder / "a.pak").string();
  struct Case {
    const char* label;
    std::vector<std::string> urls;
    bool copyAllowed;
    bool taken;
  };
  const std::string fileUrl = "file://" + file;
  // One unsuitable address refuses the whole drop, so a file next to a web address is not taken
  // either.
  const std::vector<Case> cases = {
      {"a local file", {fileUrl}, true, true},
      {"a move only: the source would delete its file", {fileUrl}, false, false},
      {"a web address", {"https://example.org/a.pak"}, true, false},
      {"a file and a web address", {fileUrl, "https://example.org/a.pak"}, true, false},
      {"no address", {}, true, false},
  };
  for (const Case& c : cases) {
    messages.clear();
    // The answer given to the source and the message to the window are checked separately, since
    // they must agree.
    EXPECT_EQ(driver.dropUrls(main, 100, 100, c.urls, c.copyAllowed), c.taken) << c.label;
    driver.processEvents(10);
    EXPECT_EQ(received(WM_DROPFILES).size(), c.taken ? 1u : 0u) << c.label;
  }
  // Dropped on the edit line, the file goes to its window, not into the line.
  messages.clear();
  const Rect box = *driver.controlRect(pathBox);
  ASSERT_TRUE(driver.dropFiles(main, box.left + 5, box.top + 5, {file}));
  driver.processEvents(10);
  EXPECT_EQ(received(WM_DROPFILES).size(), 1u);
  EXPECT_EQ(platform->getWindowText(pathBox).text, "");

  // A window that no longer takes drops, and one that never did.
  ASSERT_TRUE(platform->acceptDroppedFiles(main, false));
  EXPECT_FALSE(driver.dropFiles(main, 100, 100, {file}));
  // A new window takes no drops until acceptDroppedFiles has been called for it.
  EXPECT_FALSE(driver.dropFiles(makeWindow(), 100, 100, {file}));
}

TEST_F(DropTest, NoDropIsTakenWhileAFileDialogOfTheWindowIsOpen) {
  const std::string file = (folder / "a.pak").string();
  // Starts as true, so the test fails if the delayed call never runs.
  bool takenDuringDialog = true;
  bool cancelled = false;
  // getOpenFileName returns only when the dialog closes, so the drop and the press of "Annuler"
  // are scheduled beforehand and run while it is open.
  driver.runLater(100, [&] {
    takenDuringDialog = driver.dropFiles(main, 100, 100, {file});
    cancelled = driver.pressButton("Annuler");
  });
  FileDialogRequest request;
  request.owner = main;
  request.title = "Ouvrir un fichier PAK";
  request.filterDescription = "Fichier PAK (*.pak)";
  request.filterPattern = "*.pak";
  EXPECT_EQ(platform->getOpenFileName(request).outcome, FileDialogOutcome::Cancelled);
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(takenDuringDialog);
  // The refusal must end with the dialog, without a new call to acceptDroppedFiles.
  EXPECT_TRUE(driver.dropFiles(main, 100, 100, {file}));
}

// --- The command line and the current folder ---

TEST_F(DesktopTest, TheFirstWordOfTheCommandLineIsTheFile) {
  // Relative words are resolved against the current folder, so it is set before the platforms are
  // made.
  std::filesystem::current_path(folder);
  struct Case {
    const char* label;
    std::vector<std::string> words;  // after the program's name
    std::optional<HandedPath> path;
  };
  const std::string here = folder.string();
  const std::string longName(300, 'a');
  // Only the first word counts: an empty one means no file even when "b.pak" follows, and the
  // words after a path are ignored. The relative path comes back absolute, with its "./" removed.
  // Where the word is not UTF-8, each bad byte shows as "?" and no path is given.
  const std::vector<Case> cases = {
      {"no word", {}, std::nullopt},
      {"an empty word", {"", "b.pak"}, std::nullopt},
      {"a relative path, then toolkit options",
       {"jeux/./a.pak", "-platform", "xcb", "-display", ":9"},
       HandedPath{PathStatus::Ok, here + "/jeux/a.pak", here + "/jeux/a.pak"}},
      {"an absolute path with spaces and accents",
       {"/tmp/Jeux d'\u00e9t\u00e9/b c.pak"},
       HandedPath{PathStatus::Ok, "/tmp/Jeux d'\u00e9t\u00e9/b c.pak",
                  "/tmp/Jeux d'\xE9t\xE9/b c.pak"}},
      {"a name Windows-1252 cannot hold",
       {"/tmp/\u65e5.pak"},
       HandedPath{PathStatus::Ok, "/tmp/\u65e5.pak", "/tmp/?.pak"}},
      {"bytes that are not UTF-8",
       {"/tmp/\xE9t\xE9.pak"},
       HandedPath{PathStatus::NotRepresentable, "", "/tmp/?t?.pak"}},
      {"a path of more than 259 characters",
       {"/" + longName},
       HandedPath{PathStatus::TooLong, "", "/" + longName}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"lundrove"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
      // The pointers lead into the strings of `words`, which must not grow from here on.
      argv.push_back(word.data());
    }
    // By the C convention argv ends with a null pointer, which argc does not count.
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    const auto made = createQtPlatform(argc, argv.data());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->commandLinePath(), c.path) << c.label;
  }
  // The fixture's own platform still reports no file after the others were made with theirs.
  EXPECT_EQ(platform->commandLinePath(), std::nullopt);
}

TEST_F(DesktopTest, TheFolderOfAFileBecomesTheCurrentOne) {
  std::filesystem::create_directories(folder / "d\xC3\xA9p\xC3\xB4t");
  // Starts from the parent folder, so the change below can be seen.
  std::filesystem::current_path(folder);
  // The file itself need not exist; its folder must.
  EXPECT_TRUE(
      platform->setCurrentFolderOf((folder / "d\xC3\xA9p\xC3\xB4t" / "missing.pak").string()));
  EXPECT_EQ(std::filesystem::current_path(), folder / "d\xC3\xA9p\xC3\xB4t");
  EXPECT_FALSE(platform->setCurrentFolderOf((folder / "nowhere" / "a.pak").string()));
  // A lone 0x81 is not valid UTF-8, so the path is refused whatever its folder.
  EXPECT_FALSE(platform->setCurrentFolderOf("/tmp/\x81.pak"));
  // Neither failed call may move the program out of the folder set before.
  EXPECT_EQ(std::filesystem::current_path(), folder / "d\xC3\xA9p\xC3\xB4t");
}

}  // namespace
}  // namespace lundrove::platform::qt
