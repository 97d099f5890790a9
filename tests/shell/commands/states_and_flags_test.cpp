// The guards, the unsaved-edits flag, Close and Quit.
#include <gtest/gtest.h>

#include <functional>

#include "shell/messages.h"
#include "tests/shell/commands/command_test_support.h"

namespace lundrove::shell::testing {
namespace {

using StatesTest = CommandTest;

// The tests below rely on there being three entries: one loop deletes rows 0 to 2, and others
// expect three list lines.
const std::vector<PakFile> kThreeFiles = {{"a.txt", "aaa"}, {"b.txt", "bb"}, {"c.txt", "c"}};

// Reaches a table without live rows in three ways, then presses the buttons that need one. Delete,
// clear and both extracts must give the same box and leave the archive open, while the build goes
// on working.
TEST_F(StatesTest, FileCommandsWithoutLiveRowsShowTheNoFilesBox) {
  struct Case {
    const char* name;
    std::function<void(StatesTest&)> prepare;
  };
  const std::vector<Case> cases = {
      {"new archive", [](StatesTest& t) { t.createThroughMenu("new.pak"); }},
      {"every row deleted",
       [](StatesTest& t) {
         t.openThroughMenu("game.pak");
         // Deleted rows keep their place in the list, so the indexes 0, 1 and 2 each still name a
         // file when their turn comes. If the rows moved up, index 1 would hit c.txt after the
         // first delete.
         for (int i = 0; i < 3; ++i) {
           ASSERT_TRUE(t.platformLayer->listSetSelection(t.shell->work.list, i));
           ASSERT_TRUE(t.press(kBtnDeleteFile));
         }
       }},
      {"cleared",
       [](StatesTest& t) {
         t.openThroughMenu("game.pak");
         // The answer is queued before the press so that it is ready when the confirmation opens.
         t.driver->answerNextBox("Oui");
         ASSERT_TRUE(t.press(kBtnClearAll));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("game.pak", builtPak(kThreeFiles));
    c.prepare(*this);
    ASSERT_TRUE(editing());
    ASSERT_EQ(shell->state->table().liveCount(), 0);
    // The build still works and writes the empty archive.
    ASSERT_TRUE(press(kBtnBuildPak));
    // Comparing with a std::string compares the characters; two const char* would compare
    // addresses. The first case builds into new.pak, the other two back into game.pak.
    EXPECT_EQ(readFile(c.name == std::string("new archive") ? "new.pak" : "game.pak"),
              builtPak({}));
    for (const std::uint32_t button :
         {kBtnDeleteFile, kBtnClearAll, kBtnExtractOne, kBtnExtractAll}) {
      SCOPED_TRACE(button);
      // boxesSeen() grows through the whole test, so boxTexts(before) picks out what this one
      // press brought.
      const std::size_t before = driver->boxesSeen().size();
      driver->answerNextBox("OK");
      ASSERT_TRUE(press(button));
      EXPECT_EQ(boxTexts(before), std::vector<std::string>{std::string(kNoFilesText)});
      EXPECT_EQ(driver->boxesSeen().back().icon, platform::MB_ICONEXCLAMATION);
    }
    EXPECT_TRUE(extractDialogs().empty());
    // A failed guard leaves the flag alone: built, so nothing to ask.
    EXPECT_FALSE(closeAsks());
    ASSERT_FALSE(editing());
    // An answer left in the queue would be taken by the next case's first box and spoil that case.
    ASSERT_EQ(driver->pendingAnswers(), 0u);
  }
}

// Each case opens, builds, does one thing and then closes. The cancelled add, the delete without a
// selection and the refused clear count as edits although they change no row; extracting and the
// about box do not.
TEST_F(StatesTest, CloseAsksExactlyAfterUnsavedEdits) {
  struct Case {
    const char* name;
    std::function<void(StatesTest&)> afterBuild;  // runs after a successful build
    bool asks;
  };
  const std::vector<Case> cases = {
      {"nothing", [](StatesTest&) {}, false},
      {"add cancelled",
       [](StatesTest& t) {
         t.driver->cancelNextFileDialog();
         ASSERT_TRUE(t.press(kBtnAddFile));
       },
       true},
      {"add confirmed", [](StatesTest& t) { t.addThroughButton("extra.bin"); }, true},
      {"delete with no line selected",
       [](StatesTest& t) {
         // -1 takes the selection away. The table still has live rows, so this differs from the
         // no-files case above.
         ASSERT_TRUE(t.platformLayer->listSetSelection(t.shell->work.list, -1));
         ASSERT_TRUE(t.press(kBtnDeleteFile));
       },
       true},
      {"clear answered No",
       [](StatesTest& t) {
         t.driver->answerNextBox("Non");
         ASSERT_TRUE(t.press(kBtnClearAll));
         EXPECT_EQ(t.listLines().size(), 3u);
       },
       true},
      {"extract one",
       [](StatesTest& t) {
         t.driver->answerNextFileDialog(t.at("one.txt"));
         ASSERT_TRUE(t.press(kBtnExtractOne));
       },
       false},
      {"extract all",
       [](StatesTest& t) {
         // The extract-to dialog does not hold up the press: it is still open afterwards and is
         // confirmed by a separate click.
         ASSERT_TRUE(t.press(kBtnExtractAll));
         const auto dialogs = t.extractDialogs();
         ASSERT_EQ(dialogs.size(), 1u);
         ASSERT_TRUE(t.driver->clickControl(dialogs[0], kExtractToConfirmId));
       },
       false},
      {"about box",
       [](StatesTest& t) {
         t.driver->answerNextBox("OK");
         ASSERT_TRUE(t.menu(kCmdAbout));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("game.pak", builtPak(kThreeFiles));
    writeFile("extra.bin", "xyz");
    openThroughMenu("game.pak");
    ASSERT_TRUE(editing());
    // Opening alone sets the flag, so without this build the cases that expect no question would
    // be asked one as well.
    ASSERT_TRUE(press(kBtnBuildPak));
    c.afterBuild(*this);
    // closeAsks() really tries to close: without a question the archive is gone afterwards, and
    // with one it is answered No. That is why editing() must equal c.asks on the next line.
    EXPECT_EQ(closeAsks(), c.asks);
    EXPECT_EQ(editing(), c.asks) << "No keeps the archive open";
    if (editing()) {
      // The cases that asked are still open; they are closed here so that the next one can use the
      // Open menu entry, which is off while editing.
      driver->answerNextBox("Oui");
      ASSERT_TRUE(menu(kCmdClosePak));
    }
    ASSERT_FALSE(editing());
    ASSERT_EQ(driver->pendingAnswers(), 0u);
  }
}

// A freshly opened archive counts as unsaved although nothing in it has changed, and so does a new
// one without files.
TEST_F(StatesTest, OpeningOrCreatingMakesCloseAsk) {
  writeFile("game.pak", builtPak(kThreeFiles));
  openThroughMenu("game.pak");
  EXPECT_TRUE(closeAsks());
  // closeAsks() left the archive open, and creating another needs the idle state, so it is closed
  // with Yes first.
  driver->answerNextBox("Oui");
  ASSERT_TRUE(menu(kCmdClosePak));
  createThroughMenu("new.pak");
  EXPECT_TRUE(closeAsks());
}

TEST_F(StatesTest, FailedBuildKeepsTheEditsUnsaved) {
  writeFile("game.pak", builtPak(kThreeFiles));
  writeFile("plain", "a regular file");
  openThroughMenu("game.pak");
  // "plain" is a regular file, so no path below it can be created, whatever the permissions of the
  // user running the test.
  ASSERT_TRUE(driver->typeText(shell->work.pathBox, at("plain") + "/x.pak"));
  driver->answerNextBox("OK");
  ASSERT_TRUE(press(kBtnBuildPak));
  // Counted before closeAsks(), whose own question would add to the list.
  ASSERT_EQ(driver->boxesSeen().size(), 1u);
  EXPECT_TRUE(shell->state->unsavedFlag());
  EXPECT_TRUE(closeAsks());
}

TEST_F(StatesTest, CloseWithYesAndNo) {
  writeFile("game.pak", builtPak(kThreeFiles));
  openThroughMenu("game.pak");

  driver->answerNextBox("Non");
  ASSERT_TRUE(menu(kCmdClosePak));
  EXPECT_TRUE(editing());
  EXPECT_EQ(listLines().size(), 3u);
  EXPECT_TRUE(shell->state->archiveHandle().isOpen());

  driver->answerNextBox("Oui");
  ASSERT_TRUE(menu(kCmdClosePak));
  EXPECT_FALSE(editing());
  EXPECT_FALSE(shell->state->archiveHandle().isOpen());
  EXPECT_EQ(shell->state->table().rowCount(), 0);
  EXPECT_TRUE(menuEnabled(kCmdCreatePak));
  EXPECT_TRUE(menuEnabled(kCmdOpenPak));
  EXPECT_FALSE(menuEnabled(kCmdClosePak));
  EXPECT_EQ(platformLayer->image(shell->background), shell->intro);

  const auto& boxes = driver->boxesSeen();
  ASSERT_EQ(boxes.size(), 2u);
  for (const platform::qt::BoxInfo& box : boxes) {
    // Both questions carry the same text, which names the archive without its folder.
    EXPECT_EQ(box.text, closeConfirmationText("game.pak"));
    EXPECT_EQ(box.caption, kAppTitle);
    EXPECT_EQ(box.icon, platform::MB_ICONQUESTION);
    // The labels carry the "&" of the keyboard shortcut, yet the answers above are given as plain
    // "Oui" and "Non": the driver matches them without it.
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"&Oui", "&Non"}));
  }

  // Reopening shows one fresh set of controls.
  openThroughMenu("game.pak");
  // Three lines and not six: the rows of the first opening must not come back with the second.
  EXPECT_EQ(listLines().size(), 3u);
}

TEST_F(StatesTest, QuitWithYesAndNo) {
  struct Case {
    const char* name;
    bool open;
    const char* answer;  // nullptr: no box expected
    int loop;            // 0: the program ends
  };
  const std::vector<Case> cases = {
      {"idle", false, nullptr, 0},
      {"editing, No", true, "Non", 99},
      {"editing, Yes", true, "Oui", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A confirmed quit ends the program, so each case needs a shell of its own. The fixture has
    // already run SetUp() for the test, hence TearDown() first; the last SetUp() here is matched
    // by the fixture's final TearDown().
    TearDown();
    SetUp();
    writeFile("game.pak", builtPak(kThreeFiles));
    if (c.open) {
      openThroughMenu("game.pak");
    }
    if (c.answer != nullptr) {
      driver->answerNextBox(c.answer);
    }
    ASSERT_TRUE(menu(kCmdQuit));
    EXPECT_EQ(driver->boxesSeen().size(), c.answer != nullptr ? 1u : 0u);
    EXPECT_EQ(loopCode(), c.loop);
    // Even after Yes the editing screen stays up; it is the loop's end and the closed archive
    // handle that show the quit.
    EXPECT_EQ(editing(), c.open) << "Quit takes no screen away";
    if (c.loop == 0 && c.open) {
      EXPECT_FALSE(shell->state->archiveHandle().isOpen());
    }
  }
}

// The window's close box asks the same question as Quit, and after No both the loop and the window
// must live on.
TEST_F(StatesTest, CloseBoxOfTheMainWindowQuits) {
  writeFile("game.pak", builtPak(kThreeFiles));
  openThroughMenu("game.pak");
  driver->answerNextBox("Non");
  ASSERT_TRUE(driver->pressCloseBox(shell->mainWindow));
  EXPECT_EQ(driver->boxesSeen().size(), 1u);
  EXPECT_EQ(loopCode(), 99);
  EXPECT_TRUE(platformLayer->isWindow(shell->mainWindow));
}

}  // namespace
}  // namespace lundrove::shell::testing
