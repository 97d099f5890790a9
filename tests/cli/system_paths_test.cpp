// Paths typed on the command line, read as POSIX systems and as Windows read
// them, and the names Windows would not keep as they stand.
#include "cli/system_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/file_gathering.h"
#include "engine/output_names.h"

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
  using engine::NameProblem;
  const struct {
    const char* part;
    NameProblem problem;
  } cases[] = {
      {"start.bsp", NameProblem::kNone},
      {"console", NameProblem::kNone},
      {"com10", NameProblem::kNone},
      {"lpt", NameProblem::kNone},
      {".hidden", NameProblem::kNone},
      {"caf\xC3\xA9", NameProblem::kNone},
      {"a b", NameProblem::kNone},
      {"CON", NameProblem::kWindowsDevice},
      {"con", NameProblem::kWindowsDevice},
      {"Nul.txt", NameProblem::kWindowsDevice},
      {"aux.tar.gz", NameProblem::kWindowsDevice},
      {"PRN", NameProblem::kWindowsDevice},
      {"COM1", NameProblem::kWindowsDevice},
      {"lpt9.bsp", NameProblem::kWindowsDevice},
      {"COM0", NameProblem::kWindowsDevice},
      {"com\xC2\xB9", NameProblem::kWindowsDevice},  // superscript one
      {"CONOUT$", NameProblem::kWindowsDevice},
      {"nul .txt", NameProblem::kWindowsDevice},
      {"trail.", NameProblem::kWindowsTrailingDotOrSpace},
      {"trail ", NameProblem::kWindowsTrailingDotOrSpace},
      {".. ", NameProblem::kWindowsTrailingDotOrSpace},  // Windows would read ".."
      {"...", NameProblem::kWindowsTrailingDotOrSpace},
      {"nul.", NameProblem::kWindowsTrailingDotOrSpace},
      {"a:b", NameProblem::kWindowsReservedCharacter},  // a stream of the file a
      {"what?", NameProblem::kWindowsReservedCharacter},
      {"*.bsp", NameProblem::kWindowsReservedCharacter},
      {"<x>", NameProblem::kWindowsReservedCharacter},
      {"say \"hi\"", NameProblem::kWindowsReservedCharacter},
      {"a|b", NameProblem::kWindowsReservedCharacter},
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
