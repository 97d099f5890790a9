// Every failure reaches the user as a numbered box, caused here by its fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "shell/messages.h"
#include "tests/shell/commands/command_test_support.h"

namespace lundrove::shell::testing {
namespace {

using ErrorBoxTest = CommandTest;

// Provokes each fault with real files and real dialogs, then checks the text of the box that
// reports it and the state left behind. Most tests write an archive, open it through the menu,
// queue an "OK" and trigger the fault; the queue must be filled first, because the box can appear
// inside the triggering call. Beyond the box, the tests check that a refused archive leaves
// nothing open, and that a failed build leaves the archive on disk and the edits in the window as
// they were.
const std::vector<PakFile> kTwoFiles = {{"a.txt", "aaaa"}, {"b.txt", "bb"}};

// Extracts every row of the open archive into the new folder `name`,
// answering OK to the box that follows.
void extractAllIntoNewFolder(CommandTest& t, const std::string& name) {
  // The folder must exist beforehand, since extracting into a missing one is itself a fault that
  // gets a box.
  std::filesystem::create_directory(t.folder / name);
  const platform::WindowHandle dialog = t.openExtractToDialog();
  // A failed assertion here leaves only this helper. Callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE so that their own test stops too.
  ASSERT_TRUE(dialog);
  t.driver->answerNextBox("OK");
  ASSERT_TRUE(t.confirmExtractTo(dialog, t.at(name)));
  t.driver->processEvents(20);
}

// A header that claims `records` records, with no directory behind it.
Bytes headerOnly(std::int32_t dirOffset, std::int32_t records) {
  Bytes out = "PACK";
  putInt(out, dirOffset);
  // headerOnly(12, 2) gives a 12-byte file that claims a 128-byte directory starting exactly where
  // the file ends.
  putInt(out, records * 64);
  return out;
}

TEST_F(ErrorBoxTest, EachFaultShowsItsNumberedBox) {
  struct Case {
    const char* name;
    std::function<void(ErrorBoxTest&)> cause;
    const char* number;  // the start of the one box shown
    bool editingAfter;
  };
  const std::vector<Case> cases = {
      {"not an archive",
       [](ErrorBoxTest& t) {
         // Longer than the 12-byte header, so the file is refused for its first four letters,
         // whose case matters, and not for being too short.
         t.writeFile("x.pak", "pack in lower case");
         t.openThroughMenu("x.pak");
       },
       "Erreur 01:  ", false},
      {"file that cannot be opened", [](ErrorBoxTest& t) { t.openThroughMenu("missing.pak"); },
       "Erreur 03: ", false},
      {"more than 8000 files",
       [](ErrorBoxTest& t) {
         t.writeFile("big.pak", headerOnly(12, 8001));
         t.openThroughMenu("big.pak");
       },
       "Erreur 04: ", false},
      {"damaged entries",
       [](ErrorBoxTest& t) {
         // Damaged entries do not prevent opening: the archive is shown after the box, so this
         // case ends in editing.
         t.writeFile("short.pak", headerOnly(12, 2));
         t.openThroughMenu("short.pak");
       },
       "Erreur 05: ", true},
      {"file that cannot be added",
       [](ErrorBoxTest& t) {
         t.writeFile("game.pak", builtPak(kTwoFiles));
         t.openThroughMenu("game.pak");
         t.addThroughButton("gone.bin");
       },
       "Erreur 06: ", true},
      {"build into a folder that is a file",
       [](ErrorBoxTest& t) {
         t.writeFile("game.pak", builtPak(kTwoFiles));
         t.writeFile("plain", "x");
         t.openThroughMenu("game.pak");
         // "plain" is a file, so no folder can exist under that name to hold new.pak.
         ASSERT_TRUE(t.driver->typeText(t.shell->work.pathBox, t.at("plain") + "/new.pak"));
         ASSERT_TRUE(t.press(kBtnBuildPak));
       },
       "Erreur 07: ", true},
      {"extraction into a missing folder",
       [](ErrorBoxTest& t) {
         t.writeFile("game.pak", builtPak(kTwoFiles));
         t.openThroughMenu("game.pak");
         const platform::WindowHandle dialog = t.openExtractToDialog();
         ASSERT_TRUE(dialog);
         ASSERT_TRUE(t.confirmExtractTo(dialog, t.at("nowhere")));
       },
       "Erreur 08: ", true},
      {"path box longer than 259 characters, whose first 259 name another file",
       [](ErrorBoxTest& t) {
         t.writeFile("game.pak", builtPak(kTwoFiles));
         // at("") ends with the separator, so the victim's full path is exactly 259 characters
         // long. If at("") has 31 characters, the name gets 228 letters; the "z" typed after it
         // makes 260, one too many.
         const std::string victim(259 - t.at("").size(), 'v');
         t.writeFile(victim, "keep");
         t.openThroughMenu("game.pak");
         ASSERT_TRUE(t.driver->typeText(t.shell->work.pathBox, t.at(victim) + "z"));
         ASSERT_TRUE(t.press(kBtnBuildPak));
         // Never shortened into the other file's path.
         EXPECT_EQ(t.readFile(victim), "keep");
       },
       "Erreur 09: ", true},
      {"extract-to folder longer than 259 characters",
       [](ErrorBoxTest& t) {
         t.writeFile("game.pak", builtPak(kTwoFiles));
         t.openThroughMenu("game.pak");
         const platform::WindowHandle dialog = t.openExtractToDialog();
         ASSERT_TRUE(dialog);
         // The last part alone has 260 characters, so the path is too long whatever the length of
         // the temporary folder.
         ASSERT_TRUE(t.confirmExtractTo(dialog, t.at(std::string(260, 'd'))));
         // Left open so that the folder can be corrected; nothing written.
         EXPECT_TRUE(t.platformLayer->isWindow(dialog));
         EXPECT_FALSE(t.readFile("a.txt").has_value());
       },
       "Erreur 09: ", true},
      {"add dialog choosing a file whose title is outside Windows-1252",
       [](ErrorBoxTest& t) {
         t.writeFile("game.pak", builtPak(kTwoFiles));
         // The file really exists, so the refusal can only come from its title.
         t.writeFile("\xCE\xA9.bin", "x");
         t.openThroughMenu("game.pak");
         t.addThroughButton("\xCE\xA9.bin");
         EXPECT_EQ(t.listLines().size(), 2u);
       },
       "Erreur 06: ", true},
      {"file dialog choosing a path longer than 259 characters",
       [](ErrorBoxTest& t) {
         // Each part a name the file system takes.
         std::filesystem::create_directories(t.folder / std::string(150, 'd'));
         // Even relative to the test's folder the path has 150 + 1 + 154 = 305 characters. The
         // archive itself is never created, and still the box is the one for length, not the one
         // for a file that cannot be opened.
         t.openThroughMenu(std::string(150, 'd') + "/" + std::string(150, 'n') + ".pak");
       },
       "Erreur 09: ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Queued after SetUp, which makes a new driver, and before the cause, which may show the box
    // before it returns.
    driver->answerNextBox("OK");
    c.cause(*this);
    driver->processEvents(20);
    // Exactly one box: a fault reported twice, or followed by a second complaint, fails here.
    ASSERT_EQ(driver->boxesSeen().size(), 1u);
    const platform::qt::BoxInfo& box = driver->boxesSeen()[0];
    EXPECT_EQ(box.text.rfind(c.number, 0), 0u) << box.text;
    EXPECT_EQ(box.caption, kAppTitle);
    EXPECT_EQ(box.icon, platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(editing(), c.editingAfter);
    if (!c.editingAfter) {
      EXPECT_FALSE(shell->state->archiveHandle().isOpen());
      EXPECT_TRUE(menuEnabled(kCmdOpenPak));
    }
  }
}

// The window lists at most 8000 rows: the engine's table holds more, the
// window refuses the 8001st row added with the add box.
TEST_F(ErrorBoxTest, TheListTakesRowsUpTo8000AndRefusesThe8001stAdded) {
  const struct {
    int rows;
    bool refused;
  } cases[] = {{7999, false}, {8000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    TearDown();
    SetUp();
    // Every row has the same name and no data, which the archive allows, so 8000 rows cost only 12
    // + 8000 * 64 = 512012 bytes.
    writeFile("game.pak",
              builtPak(std::vector<PakFile>(static_cast<std::size_t>(c.rows), PakFile{"f", ""})));
    writeFile("add.bin", "x");
    openThroughMenu("game.pak");
    ASSERT_TRUE(driver->boxesSeen().empty());
    // In the 7999 case no box comes and this answer stays unused; the next SetUp brings a new
    // driver.
    driver->answerNextBox("OK");
    addThroughButton("add.bin");
    driver->processEvents(20);
    // Both cases end at 8000 rows: 7999 plus the added one, or 8000 with the added one refused.
    EXPECT_EQ(listLines().size(), 8000u);
    EXPECT_EQ(shell->state->table().rowCount(), 8000);
    if (c.refused) {
      ASSERT_EQ(driver->boxesSeen().size(), 1u);
      const std::string& text = driver->boxesSeen()[0].text;
      EXPECT_EQ(text.rfind("Erreur 06: Impossible d'ajouter le fichier \"", 0), 0u) << text;
      EXPECT_NE(text.find("\nle fichier pak contient d\xE9j\xE0 8000 fichiers."), std::string::npos)
          << text;
    } else {
      EXPECT_TRUE(driver->boxesSeen().empty());
      EXPECT_EQ(listLines().back(), "add.bin");
    }
  }
}

TEST_F(ErrorBoxTest, FailedBuildLeavesTheArchiveOnDiskAndNamesTheRow) {
  writeFile("game.pak", builtPak(kTwoFiles));
  writeFile("add.bin", "123456");
  // Adding does not copy the file's data: it is needed again at build time, which is why removing
  // it below makes the build fail.
  openThroughMenu("game.pak");
  addThroughButton("add.bin");
  std::filesystem::remove(folder / "add.bin");  // gone before the build
  driver->answerNextBox("OK");
  ASSERT_TRUE(press(kBtnBuildPak));
  ASSERT_EQ(driver->boxesSeen().size(), 1u);
  const std::string& text = driver->boxesSeen()[0].text;
  EXPECT_EQ(text.rfind("Erreur 07: ", 0), 0u);
  EXPECT_NE(text.find("\"add.bin\" (ligne 3)"), std::string::npos) << text;
  // The build fails at its last row, yet the archive on disk still has its old bytes, and the row
  // and the unsaved flag remain for another try.
  EXPECT_EQ(readFile("game.pak"), builtPak(kTwoFiles));
  EXPECT_EQ(listLines().size(), 3u);
  EXPECT_TRUE(shell->state->unsavedFlag());
}

TEST_F(ErrorBoxTest, ExtractionFailuresComeInOneBoxListingEachFile) {
  writeFile("game.pak", builtPak(kTwoFiles));
  openThroughMenu("game.pak");
  const platform::WindowHandle dialog = openExtractToDialog();
  ASSERT_TRUE(dialog);
  driver->answerNextBox("OK");
  ASSERT_TRUE(confirmExtractTo(dialog, at("nowhere")));
  ASSERT_EQ(driver->boxesSeen().size(), 1u);
  const std::string& text = driver->boxesSeen()[0].text;
  // The accented letters are single Windows-1252 bytes, so \xEA is the letter of "être". The count
  // covers both files of the archive, reported together instead of in one box each.
  EXPECT_EQ(text.rfind("Erreur 08: 2 fichiers n'ont pas pu \xEAtre extraits", 0), 0u) << text;
  EXPECT_NE(text.find("\n\"a.txt\" : "), std::string::npos) << text;
  EXPECT_NE(text.find("\n\"b.txt\" : "), std::string::npos) << text;
}

TEST_F(ErrorBoxTest, AnEmptyPathBoxIsToldAsEmptyNotAsAnUnusableName) {
  writeFile("game.pak", builtPak(kTwoFiles));
  openThroughMenu("game.pak");
  ASSERT_TRUE(driver->typeText(shell->work.pathBox, ""));
  driver->answerNextBox("OK");
  ASSERT_TRUE(press(kBtnBuildPak));
  ASSERT_EQ(driver->boxesSeen().size(), 1u);
  const std::string& text = driver->boxesSeen()[0].text;
  EXPECT_EQ(text.rfind("Erreur 07: Le fichier pak n'a pas pu \xEAtre cr\xE9\xE9 !", 0), 0u) << text;
  EXPECT_NE(text.find("\nLa case \"Fichier Pak\" est vide"), std::string::npos) << text;
  // These two searches rule out the reasons given for names that cannot be used, the character set
  // and the 259-character limit.
  EXPECT_EQ(text.find("Windows-1252"), std::string::npos) << text;
  EXPECT_EQ(text.find("259"), std::string::npos) << text;
  EXPECT_EQ(readFile("game.pak"), builtPak(kTwoFiles));
  EXPECT_TRUE(shell->state->unsavedFlag());  // nothing was written
}

TEST_F(ErrorBoxTest, ExtractOneWithNoLineSelectedSaysSoBeforeAnyDialog) {
  writeFile("game.pak", builtPak(kTwoFiles));
  openThroughMenu("game.pak");
  const std::size_t dialogsBefore = driver->fileDialogsSeen().size();
  // Only the program takes the selection away; here it stands for any way
  // of losing it.
  ASSERT_TRUE(platformLayer->listSetSelection(shell->work.list, -1));
  driver->answerNextBox("OK");
  driver->cancelNextFileDialog();  // for a dialog that must not come
  ASSERT_TRUE(press(kBtnExtractOne));
  driver->processEvents(20);
  EXPECT_EQ(driver->fileDialogsSeen().size(), dialogsBefore) << "a file name was asked for";
  // Two answers were queued. The box used the "OK", so the one left is the cancel, which proves
  // that no file dialog came.
  EXPECT_EQ(driver->pendingAnswers(), 1u);
  ASSERT_EQ(driver->boxesSeen().size(), 1u);
  const platform::qt::BoxInfo& box = driver->boxesSeen()[0];
  EXPECT_EQ(box.text.rfind("Erreur 13: Aucun fichier n'est s\xE9lectionn\xE9 dans la liste !", 0),
            0u)
      << box.text;
  // The text must speak of the missing selection, not of a file that could not be extracted.
  EXPECT_EQ(box.text.find("extrait"), std::string::npos) << box.text;
  EXPECT_EQ(box.icon, platform::MB_ICONEXCLAMATION);
  EXPECT_EQ(box.caption, kAppTitle);
}

// Rows whose names give no file are listed with the reason the extraction
// found, the others written.
TEST_F(ErrorBoxTest, ExtractAllSaysWhyARowsNameGivesNoFile) {
  // "maps/" has nothing after its slash, hence an empty file name. The second name is split into
  // two literals because b is a hexadecimal digit: written together, \x01b would be read as one
  // character.
  writeFile("game.pak", builtPak({{"maps/", "folder"},
                                  {"a\x01"
                                   "b.txt",
                                   "control"},
                                  {"ok.txt", "fine"}}));
  openThroughMenu("game.pak");
  // The helper's "OK" is for the box listing the two refused rows; the third row is written all
  // the same.
  ASSERT_NO_FATAL_FAILURE(extractAllIntoNewFolder(*this, "out"));
  EXPECT_EQ(readFile("out/ok.txt"), "fine");
  ASSERT_EQ(driver->boxesSeen().size(), 1u);
  const std::string& text = driver->boxesSeen()[0].text;
  for (const char* line :
       {"\n\"maps/\" : son nom ne donne pas de nom de fichier utilisable (nom vide)",
        "\n\"a\x01"
        "b.txt\" : son nom ne donne pas de nom de fichier utilisable (il contient un "
        "caract\xE8re de contr\xF4le)"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

TEST_F(ErrorBoxTest, ExtractAllListsEveryRowWhoseFileALaterRowReplaced) {
  // Rows 1 and 3 share the title x.txt, rows 2 and 4 the title y.txt; row 5
  // has x.txt too: rows 1 and 3 are both replaced, the last x.txt stays.
  writeFile("game.pak", builtPak({{"one/x.txt", "first"},
                                  {"y.txt", "why"},
                                  {"two/x.txt", "second"},
                                  {"deep/y.txt", "later y"},
                                  {"x.txt", "third"},
                                  {"z.txt", "alone"}}));
  openThroughMenu("game.pak");
  ASSERT_NO_FATAL_FAILURE(extractAllIntoNewFolder(*this, "out"));
  // On disk: the later rows' data, as before.
  EXPECT_EQ(readFile("out/x.txt"), "third");
  EXPECT_EQ(readFile("out/y.txt"), "later y");
  EXPECT_EQ(readFile("out/z.txt"), "alone");
  ASSERT_EQ(driver->boxesSeen().size(), 1u);
  const std::string& text = driver->boxesSeen()[0].text;
  // Six rows share three titles, so three files remain on disk and the other three rows are
  // counted as replaced.
  EXPECT_EQ(
      text.rfind("Erreur 08: 3 fichiers ont \xE9t\xE9 remplac\xE9s par un fichier de m\xEAme nom !",
                 0),
      0u)
      << text;
  // Each row is reported against the next row with its title, not the last one: row 1 names row 3,
  // and row 3 in turn names row 5.
  for (const char* line : {"\n\"one/x.txt\" (ligne 1) : remplac\xE9 par \"two/x.txt\" (ligne 3)",
                           "\n\"y.txt\" (ligne 2) : remplac\xE9 par \"deep/y.txt\" (ligne 4)",
                           "\n\"two/x.txt\" (ligne 3) : remplac\xE9 par \"x.txt\" (ligne 5)"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  // A row whose title is unique must not appear in the list.
  EXPECT_EQ(text.find("z.txt"), std::string::npos) << text;
}

TEST_F(ErrorBoxTest, DamagedEntriesBoxCountsThem) {
  writeFile("short.pak", headerOnly(12, 3));
  driver->answerNextBox("OK");
  openThroughMenu("short.pak");
  ASSERT_EQ(driver->boxesSeen().size(), 1u);
  EXPECT_EQ(driver->boxesSeen()[0].text, damagedEntriesText(3));
  EXPECT_NE(damagedEntriesText(3).find("3 fichiers endommag\xE9s"), std::string::npos);
  // The space after the accented letter matters: it fails the check if the singular text carries a
  // plural s.
  EXPECT_NE(damagedEntriesText(1).find("1 fichier endommag\xE9 "), std::string::npos);
  // The damaged rows are still listed, one line for each record the header claims.
  EXPECT_EQ(listLines().size(), 3u);
}

}  // namespace
}  // namespace lundrove::shell::testing
