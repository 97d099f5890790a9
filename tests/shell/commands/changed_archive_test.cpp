// A build over an archive that another program changed since the window
// opened or wrote it asks first; No writes nothing and keeps the edits.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/messages.h"
#include "tests/shell/commands/command_test_support.h"

namespace lundrove::shell::testing {
namespace {

const std::vector<PakFile> kTwoFiles = {{"a.txt", "aaaa"}, {"b.txt", "bb"}};
const std::vector<PakFile> kWithAdded = {{"a.txt", "aaaa"}, {"b.txt", "bb"}, {"add.bin", "123"}};

class ChangedArchiveTest : public CommandTest {};

TEST_F(ChangedArchiveTest, ABuildOverAChangedArchiveAsksAndNoWritesNothing) {
  const struct {
    const char* label;
    // What the other program does to game.pak.
    void (*change)(ChangedArchiveTest&);
  } cases[] = {
      {"rewritten in place, same size",
       [](ChangedArchiveTest& t) {
         const std::filesystem::path pak = t.folder / "game.pak";
         const auto written = std::filesystem::last_write_time(pak);
         t.writeFile("game.pak", builtPak({{"a.txt", "AAAA"}, {"b.txt", "BB"}}));
         // Written within the clock's step: the time is set apart by hand.
         std::filesystem::last_write_time(pak, written + std::chrono::seconds(2));
       }},
      {"replaced by a rename, same size",
       [](ChangedArchiveTest& t) {
         t.writeFile("next.pak", builtPak({{"a.txt", "AAAA"}, {"b.txt", "BB"}}));
         std::filesystem::rename(t.folder / "next.pak", t.folder / "game.pak");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    writeFile("game.pak", builtPak(kTwoFiles));
    writeFile("add.bin", "123");
    openThroughMenu("game.pak");
    addThroughButton("add.bin");
    c.change(*this);
    const std::optional<Bytes> changed = readFile("game.pak");
    const std::size_t seen = driver->boxesSeen().size();

    driver->answerNextBox("&Non");
    ASSERT_TRUE(press(kBtnBuildPak));
    EXPECT_EQ(boxTexts(seen), std::vector<std::string>{changedArchiveText("game.pak")});
    EXPECT_EQ(readFile("game.pak"), changed);
    EXPECT_EQ(listLines().size(), 3u);
    EXPECT_TRUE(shell->state->unsavedFlag());

    driver->answerNextBox("&Oui");
    ASSERT_TRUE(press(kBtnBuildPak));
    EXPECT_EQ(boxTexts(seen).size(), 2u);
    EXPECT_FALSE(shell->state->unsavedFlag());
    // The file this program wrote: the next build asks nothing.
    ASSERT_TRUE(press(kBtnBuildPak));
    EXPECT_EQ(boxTexts(seen).size(), 2u);
    EXPECT_EQ(driver->pendingAnswers(), 0u);
    ASSERT_TRUE(menu(kCmdClosePak));
  }
}

// An archive no other program touched is built over without a question.
TEST_F(ChangedArchiveTest, AnUnchangedArchiveIsBuiltWithoutAQuestion) {
  writeFile("game.pak", builtPak(kTwoFiles));
  writeFile("add.bin", "123");
  openThroughMenu("game.pak");
  addThroughButton("add.bin");
  ASSERT_TRUE(press(kBtnBuildPak));
  EXPECT_TRUE(driver->boxesSeen().empty());
  EXPECT_EQ(readFile("game.pak"), builtPak(kWithAdded));
}

}  // namespace
}  // namespace lundrove::shell::testing
