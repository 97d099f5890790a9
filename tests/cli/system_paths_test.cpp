// Paths typed on the command line, read as POSIX systems and as Windows read
// them, and the names Windows would not keep as they stand.
#include "cli/system_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/file_gathering.h"
#include "engine/tree_extraction.h"

namespace lundrove::cli {
namespace {

constexpr PathRules kPosix{false, false, false};
constexpr PathRules kWindows{true, true, true};

TEST(RelativeOperand, OperandsBecomeRelativePathsOrAreRefused) {
  const struct {
    const char* operand;
    PathRules rules;
    const char* relative;  // "" with a refusal
    const char* refusal;   // part of the reason, "" when taken
  } cases[] = {
      {"maps/start.bsp", kPosix, "maps/start.bsp", ""},
      {"./maps//start.bsp", kPosix, "maps/start.bsp", ""},
      {"maps/", kPosix, "maps", ""},
      {".", kPosix, "", ""},
      {"/etc/hostname", kPosix, "", "absolute"},
      {"maps/../x", kPosix, "", "\"..\""},
      // Where "\" and ":" are characters of a name they stay in it (and the
      // stored name is refused later for its backslash).
      {"maps\\start.bsp", kPosix, "maps\\start.bsp", ""},
      {"C:\\x", kPosix, "C:\\x", ""},
      {"..\\x", kPosix, "..\\x", ""},
      // Windows: "\" between folders, drives and shares are absolute.
      {"maps\\start.bsp", kWindows, "maps/start.bsp", ""},
      {"maps\\e1/m1.bsp", kWindows, "maps/e1/m1.bsp", ""},
      {".\\maps\\\\", kWindows, "maps", ""},
      {"C:\\Windows\\win.ini", kWindows, "", "absolute"},
      {"c:/x", kWindows, "", "absolute"},
      {"c:x", kWindows, "", "absolute"},  // the current folder of drive C
      {"\\x", kWindows, "", "absolute"},
      {"\\\\server\\share\\x", kWindows, "", "absolute"},
      {"/x", kWindows, "", "absolute"},
      {"maps\\..\\x", kWindows, "", "\"..\""},
      {"..", kWindows, "", "\"..\""},
      {"1:x", kWindows, "1:x", ""},  // no drive: a name the system refuses later
      {"xy:z", kWindows, "xy:z", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operand) + (c.rules.drives ? " (Windows)" : " (POSIX)"));
    std::string relative = "left over";
    const std::string why = relativeOperand(c.operand, c.rules, relative);
    EXPECT_EQ(relative, c.relative);
    if (*c.refusal == '\0') {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    }
  }
}

TEST(WindowsNameProblem, NamesWindowsWouldReadAsAnotherAreFound) {
  using engine::WindowsNameProblem;
  const struct {
    const char* part;
    WindowsNameProblem problem;
  } cases[] = {
      {"start.bsp", WindowsNameProblem::kNone},
      {"console", WindowsNameProblem::kNone},
      {"com10", WindowsNameProblem::kNone},
      {"lpt", WindowsNameProblem::kNone},
      {".hidden", WindowsNameProblem::kNone},
      {"caf\xC3\xA9", WindowsNameProblem::kNone},
      {"a b", WindowsNameProblem::kNone},
      {"CON", WindowsNameProblem::kDeviceName},
      {"con", WindowsNameProblem::kDeviceName},
      {"Nul.txt", WindowsNameProblem::kDeviceName},
      {"aux.tar.gz", WindowsNameProblem::kDeviceName},
      {"PRN", WindowsNameProblem::kDeviceName},
      {"COM1", WindowsNameProblem::kDeviceName},
      {"lpt9.bsp", WindowsNameProblem::kDeviceName},
      {"COM0", WindowsNameProblem::kDeviceName},
      {"com\xC2\xB9", WindowsNameProblem::kDeviceName},  // superscript one
      {"CONOUT$", WindowsNameProblem::kDeviceName},
      {"nul .txt", WindowsNameProblem::kDeviceName},
      {"trail.", WindowsNameProblem::kTrailingDotOrSpace},
      {"trail ", WindowsNameProblem::kTrailingDotOrSpace},
      {".. ", WindowsNameProblem::kTrailingDotOrSpace},  // Windows would read ".."
      {"...", WindowsNameProblem::kTrailingDotOrSpace},
      {"nul.", WindowsNameProblem::kTrailingDotOrSpace},
      {"a:b", WindowsNameProblem::kReservedCharacter},  // a stream of the file a
      {"what?", WindowsNameProblem::kReservedCharacter},
      {"*.bsp", WindowsNameProblem::kReservedCharacter},
      {"<x>", WindowsNameProblem::kReservedCharacter},
      {"say \"hi\"", WindowsNameProblem::kReservedCharacter},
      {"a|b", WindowsNameProblem::kReservedCharacter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    EXPECT_EQ(engine::windowsNameProblem(c.part), c.problem);
  }
}

TEST(FsPathOf, Utf8TextComesBackAsItWent) {
  for (const char* text :
       {"plain", "Jeux d'\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xF0\x9F\x8E\xAE"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(utf8Of(fsPathOf(text)), text);
  }
}

}  // namespace
}  // namespace lundrove::cli
