// What the desktop hands the program: the file on its command line, files
// dropped on the window, and the menu's keys.
#include <gtest/gtest.h>

#include <functional>

#include "shell/messages.h"

#include "tests/shell/commands/command_test_support.h"

namespace lundrove::shell::testing {
namespace {

// Hands the program files in three ways, as command-line words, as drops on the window and as menu
// keys, and checks the result through the list, the path box, the menu states and the boxes shown.
// The command-line tests throw away the platform, shell and driver that SetUp made and build them
// again with other words; the drop and key tests use them as SetUp left them. Answers are queued
// on the driver before the action that needs them, and events are run after a start or a drop,
// before the outcome is checked.
const std::vector<PakFile> kTwoFiles = {{"maps/start.bsp", "0123456789"}, {"readme.txt", "hello"}};

// With a start position of 0, rfind can match only at the very beginning, so the rest of the text
// is not searched. An empty start matches every text, which is why a case that expects no box is
// tested apart.
bool startsWith(const std::string& text, std::string_view start) {
  return text.rfind(start, 0) == 0;
}

class CommandLineTest : public CommandTest {
 protected:
  // Starts the program again with these words after its name, then opens
  // what the command line names, answering "OK" to one box.
  void startWith(std::vector<std::string> words) {
    // Taken down in the reverse order of construction, because the shell and the driver were both
    // built on the platform. The folder made by SetUp stays, with the files already written into
    // it.
    driver.reset();
    shell.reset();
    platformLayer.reset();
    // The name goes in before any pointer is taken, since inserting can move the strings. With
    // {"d"}, argv becomes "lundrove", "d", nullptr and argc is 2, the closing null not being
    // counted.
    words.insert(words.begin(), "lundrove");
    std::vector<char*> argv;
    for (std::string& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    platformLayer = platform::qt::createQtPlatform(argc, argv.data());
    ASSERT_NE(platformLayer, nullptr);
    shell = std::make_unique<Shell>(*platformLayer);
    ASSERT_TRUE(startUp(*shell));
    driver = std::make_unique<platform::qt::GuiDriver>(*platformLayer);
    // Queued whether or not a box is expected. When none comes, the answer just stays pending and
    // boxTexts() is empty.
    driver->answerNextBox("OK");
    openCommandLineFile(*shell);
    driver->processEvents(20);
  }
};

TEST_F(CommandLineTest, TheFileOnTheCommandLineOpensAsTheOpenMenuWould) {
  struct Case {
    const char* label;
    std::function<void(CommandLineTest&)> prepare;
    std::vector<std::string> words;  // relative to the test's folder
    const char* box;                 // the start of the one box shown; none when empty
    bool editing;
    const char* currentFolder;  // afterwards, relative to the test's folder
  };
  // The name and bytes are captured by value, because the returned function runs long after this
  // call's parameters are gone.
  const auto write = [](std::string name, Bytes bytes) {
    return [name, bytes](CommandLineTest& t) { t.writeFile(name, bytes); };
  };
  const auto nothing = [](CommandLineTest&) {};
  const std::vector<Case> cases = {
      {"an archive, with more words after it",
       write("jeux/game.pak", builtPak(kTwoFiles)),
       {"jeux/game.pak", "other.pak", "-platform", "xcb"},
       "",
       true,
       "jeux"},
      {"an archive whose folder has a space and accents",
       write("Jeux d'\xC3\xA9t\xC3\xA9/mon jeu.pak", directoryAtEndPak(kTwoFiles)),
       {"Jeux d'\xC3\xA9t\xC3\xA9/mon jeu.pak"},
       "",
       true,
       "Jeux d'\xC3\xA9t\xC3\xA9"},
      {"a file that is not an archive",
       write("jeux/notes.pak", "pack?"),
       {"jeux/notes.pak"},
       "Erreur 01:  ",
       false,
       "jeux"},
      {"a missing file", nothing, {"missing.pak"}, "Erreur 03: ", false, ""},
      {"a folder",
       [](CommandLineTest& t) { std::filesystem::create_directory(t.folder / "d"); },
       {"d"},
       "Erreur 03: ",
       false,
       ""},
      {"a name outside Windows-1252",
       write("Dossier \xCE\xA9/\xE6\xBC\xA2.pak", builtPak(kTwoFiles)),
       {"Dossier \xCE\xA9/\xE6\xBC\xA2.pak"},
       "",
       true,
       "Dossier \xCE\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The test framework has already run SetUp once and will run TearDown once more at the end, so
    // each round starts with TearDown. Every case thus gets an empty folder and a current folder
    // that the case before it has not moved.
    TearDown();
    SetUp();
    c.prepare(*this);
    startWith(c.words);
    const std::vector<std::string> boxes = boxTexts();
    if (*c.box == '\0') {
      // The streamed text is evaluated only when the check fails, that is when there is a first
      // box to show.
      EXPECT_TRUE(boxes.empty()) << boxes.front();
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_TRUE(startsWith(boxes[0], c.box)) << boxes[0];
    }
    EXPECT_EQ(editing(), c.editing);
    // Open and Close are enabled in turn: exactly one of them is available, depending on whether
    // an archive is open.
    EXPECT_EQ(menuEnabled(kCmdOpenPak), !c.editing);
    EXPECT_EQ(menuEnabled(kCmdClosePak), c.editing);
    // The current folder moves to that of the named file even when the file proves not to be an
    // archive, as with jeux/notes.pak. It stays where it was for a missing file or a folder.
    EXPECT_EQ(std::filesystem::current_path(),
              *c.currentFolder ? folder / c.currentFolder : folder);
    if (c.editing) {
      EXPECT_EQ(listLines(), (std::vector<std::string>{"maps/start.bsp", "readme.txt"}));
      EXPECT_TRUE(startsWith(pathBox(), folder.string() + "/")) << "absolute: " << pathBox();
      EXPECT_TRUE(closeAsks()) << "opened: Close asks, as after the menu";
    } else {
      EXPECT_FALSE(shell->state->archiveHandle().isOpen());
    }
  }
}

TEST_F(CommandLineTest, DamagedOrOversizedArchivesGetTheOpenMenusBoxes) {
  Bytes shortPak = "PACK";
  putInt(shortPak, 12);
  putInt(shortPak, 2 * 64);  // two records the file does not hold
  writeFile("short.pak", shortPak);
  startWith({"short.pak"});
  ASSERT_EQ(boxTexts(), (std::vector<std::string>{damagedEntriesText(2)}));
  EXPECT_TRUE(editing());

  // One record above the limit of 8000. This file also ends right after its 12-byte header, yet
  // the box is the one for too many files, not the one for damaged entries, and nothing opens.
  Bytes bigPak = "PACK";
  putInt(bigPak, 12);
  putInt(bigPak, 8001 * 64);
  writeFile("big.pak", bigPak);
  // A second start in the same test: the new driver has seen no boxes, so the count below covers
  // this start alone.
  startWith({"big.pak"});
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_TRUE(startsWith(boxTexts()[0], "Erreur 04: "));
  EXPECT_FALSE(editing());
}

TEST_F(CommandLineTest, WithoutAWordTheProgramStartsIdle) {
  writeFile("game.pak", builtPak(kTwoFiles));
  startWith({});
  EXPECT_FALSE(editing());
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_EQ(std::filesystem::current_path(), folder);
  driver.reset();  // the "OK" answer scheduled for a box nobody showed
}

// --- Dropped files ---

using DropTest = CommandTest;

TEST_F(DropTest, AnArchiveDroppedOnTheIdleWindowOpensAndTheOthersAreLeft) {
  writeFile("jeux/game.pak", builtPak(kTwoFiles));
  writeFile("other.pak", builtPak({{"x", "y"}}));
  ASSERT_TRUE(
      driver->dropFiles(shell->mainWindow, 240, 180, {at("jeux/game.pak"), at("other.pak")}));
  EXPECT_FALSE(editing()) << "nothing happens inside the drop itself";
  // The drop is only acted on once events run, so everything below depends on this call.
  driver->processEvents(20);
  ASSERT_TRUE(editing());
  EXPECT_EQ(pathBox(), at("jeux/game.pak"));
  EXPECT_EQ(listLines(), (std::vector<std::string>{"maps/start.bsp", "readme.txt"}));
  EXPECT_EQ(std::filesystem::current_path(), folder / "jeux");
  EXPECT_TRUE(driver->boxesSeen().empty());

  // Dropped while Idle, a file that is not an archive gets Open's box.
  driver->answerNextBox("&Oui");
  // Close asks about an archive that was merely opened, hence the answer queued although nothing
  // was edited.
  ASSERT_TRUE(menu(kCmdClosePak));
  ASSERT_FALSE(editing());
  writeFile("plain.txt", "not a pak");
  driver->answerNextBox("OK");
  ASSERT_TRUE(driver->dropFiles(shell->mainWindow, 240, 180, {at("plain.txt")}));
  driver->processEvents(20);
  EXPECT_FALSE(editing());
  EXPECT_TRUE(startsWith(boxTexts().back(), "Erreur 01:  ")) << boxTexts().back();
}

TEST_F(DropTest, FilesDroppedOnTheWorkScreenAreAddedInOrderEachWithItsBox) {
  writeFile("game.pak", builtPak(kTwoFiles));
  writeFile("in/a.bin", "AAA");
  writeFile("in/b.pak", builtPak({{"inner", "zz"}}));
  std::filesystem::create_directory(folder / "in" / "folder");
  openThroughMenu("game.pak");
  // Without this build the archive would already count as unsaved, and the closeAsks() check
  // further down would prove nothing about the added files.
  ASSERT_TRUE(press(kBtnBuildPak));  // saved: Close would not ask
  ASSERT_TRUE(editing());
  const std::filesystem::path before = std::filesystem::current_path();

  // Two of the four dropped items are refused, the folder and the name with the Greek letter, and
  // each needs its own answer. The latter file is never written to disk, yet its box is about the
  // title.
  driver->answerNextBox("OK");
  driver->answerNextBox("OK");
  // On the list: the drop goes to the window.
  ASSERT_TRUE(
      driver->dropFiles(shell->mainWindow, 150, 200,
                        {at("in/a.bin"), at("in/folder"), at("in/\xCE\xA9.bin"), at("in/b.pak")}));
  driver->processEvents(30);
  // An archive dropped here is added as a file, not opened.
  EXPECT_EQ(listLines(),
            (std::vector<std::string>{"maps/start.bsp", "readme.txt", "a.bin", "b.pak"}));
  const std::vector<std::string> boxes = boxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(startsWith(boxes[0], "Erreur 06: ")) << boxes[0];
  EXPECT_NE(boxes[0].find("c'est un dossier"), std::string::npos) << boxes[0];
  // A title outside Windows-1252 can be no entry's name: the box names the
  // file and the character.
  EXPECT_EQ(boxes[1], titleNotInWin1252Text(at("in/\xCE\xA9.bin"), "\xCE\xA9.bin"));
  // The letter cannot be written in the box's text and shows as a question mark, so the code point
  // is what identifies it.
  EXPECT_NE(boxes[1].find("/in/?.bin"), std::string::npos) << "names the file: " << boxes[1];
  EXPECT_NE(boxes[1].find("U+03A9"), std::string::npos) << "names the character: " << boxes[1];
  EXPECT_EQ(std::filesystem::current_path(), before) << "no dialog: the folder stays";
  EXPECT_TRUE(closeAsks()) << "adding makes Close ask again";

  ASSERT_TRUE(press(kBtnBuildPak));
  // The dropped archive goes in whole as data. The directory takes 4 * 64 = 256 bytes, so data
  // starts at 268 and the entries sit at 268, 278, 283 and 286.
  const std::vector<PakFile> built = {
      kTwoFiles[0], kTwoFiles[1], {"a.bin", "AAA"}, {"b.pak", builtPak({{"inner", "zz"}})}};
  EXPECT_EQ(readFile("game.pak"), builtPak(built));
}

TEST_F(DropTest, ClosingWhileABoxOfADropIsOpenDropsTheRest) {
  writeFile("game.pak", builtPak(kTwoFiles));
  writeFile("c.bin", "C");
  openThroughMenu("game.pak");
  // The first file's box is answered only after Close (confirmed) ran.
  driver->answerNextBox("OK", [this] {
    // This answer is for the question Close asks while the drop's own box is still open.
    driver->answerNextBox("&Oui");
    ASSERT_TRUE(menu(kCmdClosePak));
  });
  // gone.bin does not exist and raises the first box; c.bin does exist, so it would be added if
  // the drop went on after Close.
  ASSERT_TRUE(driver->dropFiles(shell->mainWindow, 150, 200, {at("gone.bin"), at("c.bin")}));
  driver->processEvents(30);
  EXPECT_FALSE(editing());
  EXPECT_EQ(shell->state->table().rowCount(), 0);
  // Both answers were used, so the drop's box and Close's question really came.
  EXPECT_EQ(driver->pendingAnswers(), 0u);
}

// --- Keys ---

using KeysTest = CommandTest;

TEST_F(KeysTest, MenuKeysRunTheirCommandsOnlyWhileTheirItemsAreEnabled) {
  writeFile("game.pak", builtPak(kTwoFiles));
  ASSERT_TRUE(driver->pressKeys(shell->mainWindow, "Ctrl+W"));  // grayed while Idle
  EXPECT_TRUE(driver->boxesSeen().empty());

  driver->answerNextFileDialog(at("game.pak"));
  ASSERT_TRUE(driver->pressKeys(shell->mainWindow, "Ctrl+O"));
  ASSERT_TRUE(editing());
  EXPECT_EQ(driver->fileDialogsSeen().back().title, "Ouvrir un fichier PAK");

  // Create and Open are grayed while an archive is open: no dialog.
  const std::size_t dialogs = driver->fileDialogsSeen().size();
  ASSERT_TRUE(driver->pressKeys(shell->mainWindow, "Ctrl+N"));
  ASSERT_TRUE(driver->pressKeys(shell->mainWindow, "Ctrl+O"));
  EXPECT_EQ(driver->fileDialogsSeen().size(), dialogs);

  driver->answerNextBox("&Oui");
  ASSERT_TRUE(driver->pressKeys(shell->mainWindow, "Ctrl+W"));
  EXPECT_FALSE(editing());

  driver->answerNextFileDialog(at("new.pak"));
  ASSERT_TRUE(driver->pressKeys(shell->mainWindow, "Ctrl+N"));
  ASSERT_TRUE(editing());
  EXPECT_EQ(pathBox(), at("new.pak"));

  driver->answerNextBox("&Oui");
  ASSERT_TRUE(driver->pressKeys(shell->mainWindow, "Ctrl+Q"));
  // The delayed 99 would end the loop if Ctrl+Q had not already asked to quit.
  EXPECT_EQ(loopCode(), 0);
}

}  // namespace
}  // namespace lundrove::shell::testing
