// The program's main roads: open, add, build, extract; create from nothing;
// the extract-to dialogs.
#include <gtest/gtest.h>

#include <functional>

#include "shell/file_dialogs.h"

#include "tests/shell/commands/command_test_support.h"

namespace lundrove::shell::testing {
namespace {

using TypicalUseTest = CommandTest;

// One name has a folder part, which the extract-to tests expect to be dropped: maps/start.bsp is
// written as start.bsp.
const std::vector<PakFile> kTwoFiles = {{"maps/start.bsp", "0123456789"}, {"readme.txt", "hello"}};

TEST_F(TypicalUseTest, OpenAddBuildAndExtractAll) {
  writeFile("game.pak", directoryAtEndPak(kTwoFiles));
  writeFile("in/extra.dat", "EXTRA!");

  openThroughMenu("game.pak");
  ASSERT_TRUE(editing());
  EXPECT_EQ(listLines(), (std::vector<std::string>{"maps/start.bsp", "readme.txt"}));
  EXPECT_EQ(pathBox(), at("game.pak"));
  EXPECT_TRUE(menuEnabled(kCmdClosePak));
  EXPECT_FALSE(menuEnabled(kCmdCreatePak));
  EXPECT_FALSE(menuEnabled(kCmdOpenPak));

  // The added file is listed by its bare name, without the "in/" it was picked from.
  addThroughButton("in/extra.dat");
  EXPECT_EQ(listLines().back(), "extra.dat");

  // The path box still names the opened archive, so this build replaces the very file that holds
  // the old entries' contents. They must come through unharmed.
  ASSERT_TRUE(press(kBtnBuildPak));
  // The order matters for the byte comparison: the archive's own entries first, the added one
  // last.
  const std::vector<PakFile> built = {kTwoFiles[0], kTwoFiles[1], {"extra.dat", "EXTRA!"}};
  EXPECT_EQ(readFile("game.pak"), builtPak(built));

  const platform::WindowHandle dialog = openExtractToDialog();
  ASSERT_TRUE(dialog);
  std::filesystem::create_directory(folder / "out");
  ASSERT_TRUE(confirmExtractTo(dialog, at("out")));  // no "/": the dialog adds it
  EXPECT_FALSE(platformLayer->isWindow(dialog));
  // The extraction comes after the build, so these contents are read back from the rebuilt
  // archive, extra.dat included.
  EXPECT_EQ(readFile("out/start.bsp"), "0123456789");
  EXPECT_EQ(readFile("out/readme.txt"), "hello");
  EXPECT_EQ(readFile("out/extra.dat"), "EXTRA!");
  EXPECT_TRUE(driver->boxesSeen().empty());

  // Built, then only extracted: nothing to confirm.
  EXPECT_FALSE(closeAsks());
  EXPECT_FALSE(editing());
}

TEST_F(TypicalUseTest, NewArchiveOfTwoAddedFilesHasTheWrittenLayout) {
  writeFile("a.bin", "0123456789");
  writeFile("b.bin", "abcde");

  createThroughMenu("new.pak");
  ASSERT_TRUE(editing());
  EXPECT_FALSE(readFile("new.pak").has_value()) << "nothing is written before the build";
  EXPECT_EQ(pathBox(), at("new.pak"));
  EXPECT_TRUE(listLines().empty());

  addThroughButton("a.bin");
  addThroughButton("b.bin");
  ASSERT_TRUE(press(kBtnBuildPak));

  const std::optional<Bytes> written = readFile("new.pak");
  ASSERT_TRUE(written.has_value());
  // 155 is a 12-byte header, 10 + 5 bytes of contents and two directory entries of 64 bytes: 12 +
  // 15 + 128.
  EXPECT_EQ(written->size(), 155u);
  // Compared whole, so the order of the parts and the offsets are pinned as well as the size.
  EXPECT_EQ(*written, builtPak({{"a.bin", "0123456789"}, {"b.bin", "abcde"}}));
  EXPECT_TRUE(driver->boxesSeen().empty());
}

// Cancelling must leave the menu as it was: Create on and Close off, with no half-made archive
// behind it.
TEST_F(TypicalUseTest, CreateDialogCancelledStaysIdle) {
  driver->cancelNextFileDialog();
  ASSERT_TRUE(menu(kCmdCreatePak));
  EXPECT_FALSE(editing());
  EXPECT_TRUE(menuEnabled(kCmdCreatePak));
  EXPECT_FALSE(menuEnabled(kCmdClosePak));
}

TEST_F(TypicalUseTest, FileDialogsAskAsDescribed) {
  writeFile("game.pak", builtPak(kTwoFiles));
  // Creating goes through a file dialog too, so it is entry 0 of the dialogs seen and the add
  // dialog is entry 1.
  createThroughMenu("x.pak");
  driver->cancelNextFileDialog();
  ASSERT_TRUE(press(kBtnAddFile));
  const auto& seen = driver->fileDialogsSeen();
  // An ASSERT, since the lines below index both entries.
  ASSERT_GE(seen.size(), 2u);
  // The literal is split because "e" is a hex digit: written in one piece, the escape \xA9 would
  // swallow the "e" of "er".
  EXPECT_EQ(seen[0].title,
            "Cr\xC3\xA9"
            "er un nouveau fichier PAK");
  EXPECT_TRUE(seen[0].save);
  EXPECT_TRUE(seen[0].confirmsOverwrite);
  EXPECT_EQ(seen[0].defaultSuffix, "pak");  // the filter's, as the system's dialog
  EXPECT_EQ(seen[1].title, "Ajouter un fichier PAK");
  EXPECT_FALSE(seen[1].save);
  EXPECT_FALSE(seen[1].fileMustExist);
}

// Checks each dialog twice: the request that the shell builds, and what the driver saw on screen
// after the matching menu entry or button was used.
TEST_F(TypicalUseTest, EachFileDialogHasItsTitleFilterAndFlags) {
  struct Case {
    const char* name;
    std::function<void(TypicalUseTest&)> show;  // shows the dialog, which is cancelled
    std::function<platform::FileDialogRequest(const Shell&)> request;
    std::string title;   // UTF-8, as shown
    std::string filter;  // UTF-8, as shown
    // The two saving dialogs have 0x80806 and the two opening ones 0x80804; this difference of 2
    // goes with confirmsOverwrite, expected below for saving alone.
    std::uint32_t flags;
    bool save;
    bool wantTitle;
    bool whileEditing;  // the archive dialogs come from the menu while Idle
  };
  // Returns a callback that keeps its own copy of id, since the parameter is gone by the time the
  // callback runs.
  const auto button = [](std::uint32_t id) {
    return [id](TypicalUseTest& t) { ASSERT_TRUE(t.press(id)); };
  };
  // The order counts: nothing closes the archive between cases, and the menu entries of the first
  // two are off while editing. Cases that need the idle state must therefore stay ahead of those
  // with whileEditing set.
  const std::vector<Case> cases = {
      {"create", [](TypicalUseTest& t) { ASSERT_TRUE(t.menu(kCmdCreatePak)); },
       createArchiveRequest,
       "Cr\xC3\xA9"
       "er un nouveau fichier PAK",
       "Fichier PAK (*.pak)", 0x80806, true, true, false},
      {"open", [](TypicalUseTest& t) { ASSERT_TRUE(t.menu(kCmdOpenPak)); }, openArchiveRequest,
       "Ouvrir un fichier PAK", "Fichier PAK (*.pak)", 0x80804, false, true, false},
      {"add", button(kBtnAddFile), addFileRequest, "Ajouter un fichier PAK",
       "Tous types de Fichiers (*.*)", 0x80804, false, true, true},
      {"extract one", button(kBtnExtractOne), extractFileRequest, "Extraire un fichier... ",
       "Tous types de Fichier (*.*)", 0x80806, true, false, true},
  };
  writeFile("game.pak", builtPak(kTwoFiles));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opens the archive once, for the add case; the extract case finds it still open.
    if (c.whileEditing && !editing()) {
      openThroughMenu("game.pak");
    }
    const platform::FileDialogRequest request = c.request(*shell);
    EXPECT_EQ(request.flags, c.flags);
    // The request asks for "txt" in all four cases, even where the filter makes the shown suffix
    // "pak".
    EXPECT_EQ(request.defaultExtension, "txt");
    EXPECT_EQ(request.wantTitle, c.wantTitle);
    EXPECT_EQ(request.owner, shell->mainWindow);

    // Taken after the possible openThroughMenu() above, which shows a file dialog of its own.
    const std::size_t before = driver->fileDialogsSeen().size();
    driver->cancelNextFileDialog();
    c.show(*this);
    // Stops here if no dialog came, because back() below would then describe an older one.
    ASSERT_EQ(driver->fileDialogsSeen().size(), before + 1);
    const platform::qt::FileDialogInfo& seen = driver->fileDialogsSeen().back();
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.save, c.save);
    EXPECT_EQ(seen.confirmsOverwrite, c.save);
    EXPECT_FALSE(seen.fileMustExist);
    // What a name typed without an extension gets, as the system's dialogs
    // give it: a saved one the filter's extension, or "txt" under "*.*"; an
    // opened one only the file that exists with it (see the Qt backend).
    const std::string suffix = !c.save                                       ? ""
                               : c.filter.find("*.pak") != std::string::npos ? "pak"
                                                                             : "txt";
    // Traced: create saves under "*.pak" and gets "pak"; extract one saves under "*.*" and gets
    // "txt"; open and add do not save and get an empty suffix.
    EXPECT_EQ(seen.defaultSuffix, suffix);
    ASSERT_EQ(seen.nameFilters.size(), 1u);
    // Just the start is compared, so the shown filter may go on after the expected text.
    EXPECT_EQ(seen.nameFilters[0].rfind(c.filter, 0), 0u) << seen.nameFilters[0];
    EXPECT_EQ(editing(), c.whileEditing) << "a cancelled dialog changes no state";
  }
}

TEST_F(TypicalUseTest, ExtractOneWritesTheSelectedRow) {
  writeFile("game.pak", builtPak(kTwoFiles));
  openThroughMenu("game.pak");
  // Row 1 is readme.txt. Picking a row other than the first shows that the selection is used, and
  // the chosen name copy.txt replaces the entry's own.
  ASSERT_TRUE(platformLayer->listSetSelection(shell->work.list, 1));
  driver->answerNextFileDialog(at("copy.txt"));
  ASSERT_TRUE(press(kBtnExtractOne));
  EXPECT_EQ(readFile("copy.txt"), "hello");
  EXPECT_TRUE(driver->boxesSeen().empty());
}

TEST_F(TypicalUseTest, ExtractToDialogStartsAtTheHomeFolder) {
  writeFile("game.pak", builtPak(kTwoFiles));
  openThroughMenu("game.pak");
  ASSERT_TRUE(press(kBtnExtractAll));
  const std::vector<platform::WindowHandle> dialogs = extractDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  // The test's folder stands in as the home folder, and the dialog offers it with the closing "/"
  // already there.
  EXPECT_EQ(platformLayer->getDialogItemText(dialogs[0], kExtractToFolderId).text,
            folder.string() + "/");

  // Confirmed as it stands: the files land in the home folder.
  ASSERT_TRUE(driver->clickControl(dialogs[0], kExtractToConfirmId));
  EXPECT_EQ(readFile("start.bsp"), "0123456789");
  EXPECT_EQ(readFile("readme.txt"), "hello");
}

// An empty folder text leaves the bare file names, which land in the current folder. Opening
// games/game.pak has moved that to games/, away from the home folder that the dialog offers at
// first.
TEST_F(TypicalUseTest, EmptyFolderTextExtractsIntoTheFolderOfTheLastDialog) {
  writeFile("games/game.pak", builtPak(kTwoFiles));
  openThroughMenu("games/game.pak");  // the dialog moves the current folder
  const platform::WindowHandle dialog = openExtractToDialog();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(confirmExtractTo(dialog, ""));
  EXPECT_EQ(readFile("games/start.bsp"), "0123456789");
  EXPECT_EQ(readFile("games/readme.txt"), "hello");
  EXPECT_FALSE(readFile("readme.txt").has_value()) << "not the home folder";
  EXPECT_TRUE(driver->boxesSeen().empty());
}

// Both dialogs are open at once and are confirmed in reverse order, so a folder kept in common
// would send files to the wrong place.
TEST_F(TypicalUseTest, TwoExtractToDialogsEachUseTheirOwnFolder) {
  writeFile("game.pak", builtPak(kTwoFiles));
  openThroughMenu("game.pak");
  ASSERT_TRUE(press(kBtnExtractAll));
  ASSERT_TRUE(press(kBtnExtractAll));
  const std::vector<platform::WindowHandle> dialogs = extractDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  std::filesystem::create_directory(folder / "one");
  std::filesystem::create_directory(folder / "two");
  // One folder is typed with the closing "/" and the other without; both forms must work.
  ASSERT_TRUE(
      driver->typeText(platformLayer->dialogItem(dialogs[0], kExtractToFolderId), at("one") + "/"));
  ASSERT_TRUE(
      driver->typeText(platformLayer->dialogItem(dialogs[1], kExtractToFolderId), at("two")));

  ASSERT_TRUE(driver->clickControl(dialogs[1], kExtractToConfirmId));
  // Confirming one dialog closes that one and leaves the other usable.
  EXPECT_TRUE(platformLayer->isWindow(dialogs[0]));
  EXPECT_FALSE(platformLayer->isWindow(dialogs[1]));
  EXPECT_EQ(readFile("two/readme.txt"), "hello");
  EXPECT_FALSE(readFile("one/readme.txt").has_value());

  ASSERT_TRUE(driver->clickControl(dialogs[0], kExtractToConfirmId));
  EXPECT_EQ(readFile("one/readme.txt"), "hello");
  EXPECT_EQ(readFile("one/start.bsp"), "0123456789");
}

TEST_F(TypicalUseTest, ExtractToDialogCancelAndCloseBoxExtractNothing) {
  writeFile("game.pak", builtPak(kTwoFiles));
  openThroughMenu("game.pak");
  ASSERT_TRUE(press(kBtnExtractAll));
  ASSERT_TRUE(press(kBtnExtractAll));
  const std::vector<platform::WindowHandle> dialogs = extractDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  ASSERT_TRUE(driver->clickControl(dialogs[0], kExtractToCancelId));
  ASSERT_TRUE(driver->pressCloseBox(dialogs[1]));
  // Gives both windows the time to go away before they are looked for.
  driver->processEvents(50);
  EXPECT_FALSE(platformLayer->isWindow(dialogs[0]));
  EXPECT_FALSE(platformLayer->isWindow(dialogs[1]));
  // The dialogs still held the home folder as their text, so an extraction by mistake would have
  // put readme.txt here.
  EXPECT_FALSE(readFile("readme.txt").has_value());
}

}  // namespace
}  // namespace lundrove::shell::testing
