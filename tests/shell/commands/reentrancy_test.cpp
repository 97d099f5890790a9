// Commands that run while a box or an extract-to dialog is open: boxes have
// no owner, so the main window keeps working under them.
#include <gtest/gtest.h>

#include "shell/messages.h"
#include "shell/table_lines.h"
#include "tests/shell/commands/command_test_support.h"

namespace lundrove::shell::testing {
namespace {

using ReentrancyTest = CommandTest;

const std::vector<PakFile> kTwoFiles = {{"a.txt", "aaaa"}, {"b.txt", "bb"}};

TEST_F(ReentrancyTest, CloseWhileTheClearConfirmationIsOpenThenYes) {
  writeFile("game.pak", builtPak(kTwoFiles));
  openThroughMenu("game.pak");
  // Both open boxes answer "Oui", in whichever order the driver finds them.
  driver->answerNextBox("Oui", [this] {
    driver->answerNextBox("Oui");
    driver->answerNextBox("Oui");
    ASSERT_TRUE(menu(kCmdClosePak));
  });
  ASSERT_TRUE(press(kBtnClearAll));
  driver->processEvents(50);

  EXPECT_FALSE(editing());
  EXPECT_EQ(shell->state->table().rowCount(), 0);
  EXPECT_FALSE(shell->state->archiveHandle().isOpen());
  EXPECT_EQ(readFile("game.pak"), builtPak(kTwoFiles));
  // A new archive after that starts clean.
  openThroughMenu("game.pak");
  EXPECT_EQ(listLines(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(ReentrancyTest, AnOldCloseConfirmationDoesNotCloseTheNextArchive) {
  writeFile("game.pak", builtPak(kTwoFiles));
  writeFile("other.pak", builtPak({{"z.txt", "z"}}));
  openThroughMenu("game.pak");
  driver->answerNextBox("Oui", [this] {
    // While the first box waits: Close again (Yes), then open another.
    driver->answerNextBox("Oui");
    driver->answerNextBox("Oui");
    ASSERT_TRUE(menu(kCmdClosePak));
    driver->processEvents(50);
    openThroughMenu("other.pak");
  });
  ASSERT_TRUE(menu(kCmdClosePak));
  driver->processEvents(50);

  ASSERT_TRUE(editing());
  EXPECT_EQ(listLines(), std::vector<std::string>{"z.txt"});
  EXPECT_TRUE(shell->state->archiveHandle().isOpen());
}

TEST_F(ReentrancyTest, DeleteWhileTheClearConfirmationIsOpenThenNo) {
  writeFile("game.pak", builtPak(kTwoFiles));
  openThroughMenu("game.pak");
  driver->answerNextBox("Non", [this] {
    ASSERT_TRUE(platformLayer->listSetSelection(shell->work.list, 1));
    ASSERT_TRUE(press(kBtnDeleteFile));
  });
  ASSERT_TRUE(press(kBtnClearAll));
  EXPECT_EQ(listLines(), (std::vector<std::string>{"a.txt", std::string(kUnusedRowText)}));
  EXPECT_EQ(shell->state->table().liveCount(), 1);
}

TEST_F(ReentrancyTest, BuildWhileTheClearConfirmationIsOpenThenYesStillAsksOnClose) {
  writeFile("game.pak", builtPak(kTwoFiles));
  openThroughMenu("game.pak");
  driver->answerNextBox("Oui", [this] { ASSERT_TRUE(press(kBtnBuildPak)); });
  ASSERT_TRUE(press(kBtnClearAll));
  ASSERT_TRUE(listLines().empty());
  // The file on disk still holds both files: emptying the list is an edit
  // that is in no file yet.
  EXPECT_EQ(readFile("game.pak"), builtPak(kTwoFiles));
  EXPECT_TRUE(closeAsks());
  EXPECT_TRUE(editing());
}

TEST_F(ReentrancyTest, ExtractToDialogConfirmedAfterCloseExtractsNothing) {
  writeFile("game.pak", builtPak(kTwoFiles));
  openThroughMenu("game.pak");
  ASSERT_TRUE(press(kBtnExtractAll));
  const std::vector<platform::WindowHandle> dialogs = extractDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  ASSERT_TRUE(press(kBtnBuildPak));  // a total of 6 on the progress line
  ASSERT_TRUE(menu(kCmdClosePak));
  ASSERT_FALSE(editing());

  ASSERT_TRUE(driver->clickControl(dialogs[0], kExtractToConfirmId));
  EXPECT_FALSE(readFile("a.txt").has_value());
  EXPECT_FALSE(readFile("b.txt").has_value());
  EXPECT_TRUE(driver->boxesSeen().empty());
  // The progress window ran with a total of 0.
  EXPECT_EQ(shell->progressText.text().substr(32), "         0");
}

TEST_F(ReentrancyTest, QuitWhileTheCloseConfirmationIsOpenBothYes) {
  // The quit confirmed ends the program at once: the close confirmation,
  // answered "Oui" only afterwards, is not acted on.
  writeFile("game.pak", builtPak(kTwoFiles));
  openThroughMenu("game.pak");
  driver->answerNextBox("Oui", [this] {
    driver->answerNextBox("Oui");
    ASSERT_TRUE(menu(kCmdQuit));
  });
  ASSERT_TRUE(menu(kCmdClosePak));
  driver->processEvents(50);
  EXPECT_EQ(driver->boxesSeen().size(), 2u);
  EXPECT_EQ(driver->pendingAnswers(), 0u);
  EXPECT_TRUE(editing()) << "the late answer closed the archive";
  EXPECT_FALSE(shell->state->archiveHandle().isOpen()) << "the quit closes it";
  EXPECT_EQ(loopCode(), 0);
}

TEST_F(ReentrancyTest, AConfirmedQuitEndsTheProgramWhileAnotherBoxIsLeftOpen) {
  // Regression: the close confirmation left unanswered (or minimised), then
  // Quitter and Oui: the program went on until that box was answered.
  writeFile("game.pak", builtPak(kTwoFiles));
  openThroughMenu("game.pak");
  // The close confirmation is taken but no button of it is ever pressed.
  driver->answerNextBox("(personne)", [this] {
    driver->answerNextBox("&Oui");
    ASSERT_TRUE(menu(kCmdQuit));
  });
  bool stillWaiting = false;
  driver->runLater(3000, [this, &stillWaiting] {
    if (driver->openBox()) {
      stillWaiting = true;  // answered here only so that the test ends
      (void)driver->pressButton("&Non");
    }
  });
  ASSERT_TRUE(menu(kCmdClosePak));
  EXPECT_FALSE(stillWaiting);
  EXPECT_FALSE(driver->openBox());
  EXPECT_EQ(driver->boxesSeen().size(), 2u);
  EXPECT_FALSE(shell->state->archiveHandle().isOpen());
  EXPECT_EQ(loopCode(), 0);
}

}  // namespace
}  // namespace lundrove::shell::testing
