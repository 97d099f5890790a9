// The window's paths (Windows-1252) and the system's, both ways.
#include "shell/window_paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "shell/messages.h"

namespace lundrove::shell {
namespace {

// The window takes any path of the system up to its 259 characters, counted
// as characters, not bytes.
TEST(WindowPaths, TheWindowTakesAnyPathOfUpTo259Characters) {
  // Omega is the two bytes CE A9 in UTF-8, so 259 of them take 518 bytes. A limit that counted
  // bytes would refuse this path, and the table expects it to pass.
  std::string greek259;
  for (int i = 0; i < 259; ++i) {
    greek259 += "\xCE\xA9";
  }
  const struct {
    const char* label;
    std::string path;
    // Empty means the window accepts the path. The NUL case gives its length, 8, because a plain
    // literal would end at the NUL and test "/tmp/a" instead.
    std::optional<engine::FailureKind> refused;
  } cases[] = {
      {"ASCII", "/tmp/a.pak", std::nullopt},
      {"Greek", "/tmp/Dossier \xCE\xA9/q.pak", std::nullopt},
      {"Polish and Chinese", "/home/\xC5\x82ukasz/\xE6\xBC\xA2.pak", std::nullopt},
      {"259 characters", std::string(259, 'a'), std::nullopt},
      {"259 Greek characters in 518 bytes", greek259, std::nullopt},
      {"260 characters", std::string(260, 'a'), engine::FailureKind::kPathTooLong},
      {"260 Greek characters", greek259 + "\xCE\xA9", engine::FailureKind::kPathTooLong},
      {"NUL", std::string("/tmp/a\0b", 8), engine::FailureKind::kNameNotRepresentable},
  };
  for (const auto& c : cases) {
    // Row 4 is an arbitrary number that a failure must carry back unchanged, together with the
    // path as it was given.
    const std::optional<engine::Failure> f = windowPathFailure(c.path, 4);
    EXPECT_EQ(f ? std::optional(f->kind) : std::nullopt, c.refused) << c.label;
    if (f) {
      EXPECT_EQ(f->row, 4) << c.label;
      EXPECT_EQ(f->path, c.path) << c.label;
    }
  }
}

// One question mark stands for one character, not one byte: the four bytes F0 9F 98 80 become a
// single "?". A lone E9 is no valid UTF-8, so it is replaced too, although it would be an e with
// an acute accent in Windows-1252.
TEST(WindowPaths, ASystemPathIsShownWithAQuestionMarkForWhatTheWindowLacks) {
  const struct {
    const char* label;
    std::string system;
    std::string shown;
  } cases[] = {
      {"ASCII", "/tmp/a.pak", "/tmp/a.pak"},
      {"accented", "/tmp/caf\xC3\xA9.pak", "/tmp/caf\xE9.pak"},
      {"Greek", "/tmp/Dossier \xCE\xA9/q.pak", "/tmp/Dossier ?/q.pak"},
      {"Polish and Chinese", "/home/\xC5\x82ukasz/\xE6\xBC\xA2.pak", "/home/?ukasz/?.pak"},
      {"outside the plane", "/tmp/\xF0\x9F\x98\x80.pak", "/tmp/?.pak"},
      {"bytes that are no UTF-8", "/tmp/caf\xE9.pak", "/tmp/caf?.pak"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowPathOf(c.system), c.shown) << c.label;
  }
}

TEST(WindowPaths, AFailureBoxShowsItsSystemPathInWindows1252) {
  // The failure holds the system's UTF-8 path, and the conversion happens when the text is made:
  // C3 A9 becomes E9 and the omega becomes "?".
  const engine::Failure failure{engine::FailureKind::kCannotOpen, "/tmp/caf\xC3\xA9 \xCE\xA9.pak",
                                -1, ENOENT};
  EXPECT_NE(cannotOpenText(failure).find("\"/tmp/caf\xE9 ?.pak\""), std::string::npos)
      << cannotOpenText(failure);
}

}  // namespace
}  // namespace lundrove::shell
