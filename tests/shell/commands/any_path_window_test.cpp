// The window takes paths of any character the system takes: folders of
// Greek, Polish or Chinese names open, build, add and extract as any other;
// only what an entry's name holds is Windows-1252.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/commands/command_test_support.h"

namespace lundrove::shell::testing {
namespace {

using AnyPathWindowTest = CommandTest;

const std::vector<PakFile> kTwoFiles = {{"maps/start.bsp", "bsp"}, {"readme.txt", "read"}};

TEST_F(AnyPathWindowTest, FoldersOutsideWindows1252AreUsedLikeAnyOther) {
  const struct {
    const char* label;
    std::string folder;
  } cases[] = {
      {"Greek", "Dossier \xCE\xA9"},
      {"Polish", "\xC5\x82ukasz"},
      {"Chinese", "\xE6\xBC\xA2\xE5\xAD\x97"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    writeFile(c.folder + "/q.pak", builtPak(kTwoFiles));
    writeFile(c.folder + "/in/added.bin", "ADD");
    openThroughMenu(c.folder + "/q.pak");
    ASSERT_TRUE(editing());
    EXPECT_EQ(pathBox(), at(c.folder + "/q.pak"));
    addThroughButton(c.folder + "/in/added.bin");
    ASSERT_EQ(listLines(), (std::vector<std::string>{"maps/start.bsp", "readme.txt", "added.bin"}));
    // The path box names a new archive in the same folder.
    ASSERT_TRUE(driver->typeText(shell->work.pathBox, at(c.folder + "/new.pak")));
    ASSERT_TRUE(press(kBtnBuildPak));
    EXPECT_EQ(readFile(c.folder + "/new.pak"),
              builtPak({kTwoFiles[0], kTwoFiles[1], {"added.bin", "ADD"}}));
    std::filesystem::create_directories(folder / (c.folder + "/out"));
    const platform::WindowHandle dialog = openExtractToDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(confirmExtractTo(dialog, at(c.folder + "/out")));
    driver->processEvents(20);
    EXPECT_EQ(readFile(c.folder + "/out/added.bin"), Bytes("ADD"));
    EXPECT_EQ(readFile(c.folder + "/out/start.bsp"), kTwoFiles[0].data);
    EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();
  }
}

}  // namespace
}  // namespace lundrove::shell::testing
