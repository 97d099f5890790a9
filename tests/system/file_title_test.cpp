/*
 * Runs fileTitle over a table of names and expects whatever follows the last slash or backslash,
 * whichever comes later, byte for byte.
 */
#include "system/file_title.h"

#include <gtest/gtest.h>

namespace lundrove::system {
namespace {

TEST(FileTitle, IsTheLastPartAfterEitherSeparatorWithItsExtension) {
  const struct {
    const char* name;
    // Empty when the name ends in a separator, as "maps/" does.
    const char* title;
  } cases[] = {
      {"a/b\\c.txt", "c.txt"},
      {"a\\b/c.txt", "c.txt"},
      {"maps/start.bsp", "start.bsp"},
      {"start.bsp", "start.bsp"},
      {"README", "README"},
      {"maps/", ""},
      {"maps\\", ""},
      {"", ""},
      {"/abs/x.y.z", "x.y.z"},
      {"d\xE9j\xE0/\xE9t\xE9.wav", "\xE9t\xE9.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fileTitle(c.name), c.title);
  }
}

}  // namespace
}  // namespace lundrove::system
