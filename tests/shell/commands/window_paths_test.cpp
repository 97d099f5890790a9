// The window's paths (Windows-1252) and the system's, both ways.
#include "shell/window_paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "shell/messages.h"

namespace lundrove::shell {
namespace {

TEST(WindowPaths, AWindowPathIsHandedToTheSystemByItsUtf8Name) {
  const struct {
    const char* label;
    std::string window;
    std::optional<std::string> system;
  } cases[] = {
      {"ASCII", "/tmp/a.pak", "/tmp/a.pak"},
      {"accented", "/tmp/caf\xE9.pak", "/tmp/caf\xC3\xA9.pak"},
      {"euro sign", "/tmp/\x80.pak", "/tmp/\xE2\x82\xAC.pak"},
      {"undefined byte", "/tmp/a\x81.pak", std::nullopt},
      {"NUL", std::string("/tmp/a\0b", 8), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(systemPathOf(c.window), c.system) << c.label;
  }
}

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
  const engine::Failure failure{engine::FailureKind::kCannotOpen, "/tmp/caf\xC3\xA9 \xCE\xA9.pak",
                                -1, ENOENT};
  EXPECT_NE(cannotOpenText(failure).find("\"/tmp/caf\xE9 ?.pak\""), std::string::npos)
      << cannotOpenText(failure);
}

}  // namespace
}  // namespace lundrove::shell
