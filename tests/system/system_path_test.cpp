/*
 * Checks that systemPath gives a path back unchanged or gives nullopt, and that pathCharacters
 * measures length in UTF-16 units, not bytes.
 */
#include "system/system_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lundrove::system {
namespace {

TEST(SystemPath, PathsAreTakenAsGivenButANulNamesNoFile) {
  const struct {
    const char* name;
    // A std::string, so that the NUL case can state its length: eight bytes, keeping the NUL and
    // the b after it.
    std::string path;
    bool usable;
  } cases[] = {
      {"ASCII", "plain/a.txt", true},
      {"Greek", "Dossier \xCE\xA9/q.pak", true},
      {"Polish", "/home/\xC5\x82ukasz/a.pak", true},
      {"Chinese", "\xE6\xBC\xA2/\xE6\xBC\xA2.pak", true},
      {"300 characters", std::string(300, 'p'), true},
      {"a NUL", std::string("/tmp/a\0b", 8), false},
#ifdef _WIN32
      {"no UTF-8, which no Windows name has", "/tmp/caf\xE9", false},
#else
      {"no UTF-8, which a Linux name may be", "/tmp/caf\xE9", true},
#endif
  };
  for (const auto& c : cases) {
    const std::optional<std::string> path = systemPath(c.path);
    EXPECT_EQ(path.has_value(), c.usable) << c.name;
    // A refused path holds no value to compare.
    if (path) {
      EXPECT_EQ(*path, c.path) << c.name;
    }
  }
}

TEST(SystemPath, CharactersAreCountedAsUtf16Units) {
  EXPECT_EQ(pathCharacters("abc"), 3u);
  EXPECT_EQ(pathCharacters("caf\xC3\xA9"), 4u);
  EXPECT_EQ(pathCharacters("\xCE\xA9\xE6\xBC\xA2"), 2u);
  // U+1F600 lies above U+FFFF, so its four bytes count as a surrogate pair.
  EXPECT_EQ(pathCharacters("\xF0\x9F\x98\x80"), 2u);
  EXPECT_EQ(pathCharacters("caf\xE9"), 4u);  // a byte that is no UTF-8 counts one
}

}  // namespace
}  // namespace lundrove::system
