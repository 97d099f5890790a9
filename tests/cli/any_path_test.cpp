// Paths are the system's own: every verb takes a folder of any character
// the system takes, and paths longer than the window's 259 characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;

struct PathCase {
  const char* label;
  std::string folder;  // below the test's folder, or absolute
};

// A folder whose own path is more than `length` characters long.
std::string deepFolder(const std::string& base, std::size_t length) {
  std::string deep = base;
  while (deep.size() < length) {
    deep += "/" + std::string(50, 'd');
  }
  return deep;
}

std::vector<PathCase> pathCases(const TempFolder& root) {
  return {
      {"Greek", root.file("Dossier \xCE\xA9")},
      {"Polish", root.file("\xC5\x82ukasz")},
      {"Chinese", root.file("\xE6\xBC\xA2\xE5\xAD\x97")},
      {"300 characters", deepFolder(root.file("long"), 300)},
  };
}

TEST(AnyPath, EveryVerbTakesPathsOfAnyCharacterAndLength) {
  TempFolder root;
  // The files stored come from a short folder: -C makes DIR the current
  // folder, which Windows keeps below 260 characters.
  const std::string in = root.file("in");
  writeTree(in, {{"a.txt", textBytes("alpha")},
                 {"maps/b.bsp", textBytes("beta")},
                 {"c.txt", textBytes("gamma")}});
  for (const PathCase& c : pathCases(root)) {
    SCOPED_TRACE(c.label);
    fs::create_directories(fsPath(c.folder));
    const std::string pak = c.folder + "/q.pak";
    RunResult r = runPak({"create", pak, "-C", in, "a.txt", "maps"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    r = runPak({"add", pak, "-C", in, "c.txt"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    r = runPak({"delete", pak, "a.txt"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    r = runPak({"list", pak});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "maps/b.bsp\nc.txt\n");
    const std::string out = c.folder + "/out";
    fs::create_directory(fsPath(out));
    r = runPak({"extract", pak, "-C", out});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(readBytes(out + "/c.txt"), textBytes("gamma"));
    EXPECT_EQ(readBytes(out + "/maps/b.bsp"), textBytes("beta"));
    EXPECT_FALSE(fs::exists(fsPath(out + "/a.txt")));
    r = runPak({"check", pak});
    EXPECT_EQ(r.status, kExitOk) << r.err;
  }
}

// The path of the report: "lundrove-pak list 'Dossier Ω/q.pak'" was refused
// as not representable in Windows-1252.
TEST(AnyPath, ARelativePathOutsideWindows1252IsListed) {
  TempFolder root;
  writeTree(root.file("Dossier \xCE\xA9/in"), {{"x.txt", textBytes("x")}});
  ASSERT_EQ(runPak({"create", root.file("Dossier \xCE\xA9/q.pak"), "-C",
                    root.file("Dossier \xCE\xA9/in"), "x.txt"})
                .status,
            kExitOk);
  const fs::path cwd = fs::current_path();
  fs::current_path(fsPath(root.path()));
  const RunResult r = runPak({"list", "Dossier \xCE\xA9/q.pak"});
  fs::current_path(cwd);
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, "x.txt\n");
}

// A file whose title holds a character Windows-1252 lacks cannot be an
// entry name: create and add refuse it with the character, and write
// nothing.
TEST(AnyPath, ATitleOutsideWindows1252IsRefusedWithItsCharacter) {
  TempFolder root;
  writeTree(root.file("in"), {{"\xCE\xA9.txt", textBytes("x")}, {"ok.txt", textBytes("y")}});
  const std::string pak = root.file("q.pak");
  for (const std::vector<std::string>& args : {
           std::vector<std::string>{"create", pak, "-C", root.file("in"), "\xCE\xA9.txt"},
           std::vector<std::string>{"create", pak, "-C", root.file("in"), "."},
       }) {
    const RunResult r = runPak(args);
    EXPECT_EQ(r.status, kExitTrouble);
    EXPECT_NE(r.err.find("\xCE\xA9.txt: cannot be stored: holds \"\xCE\xA9\", which Windows-1252 "
                         "lacks"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(fsPath(pak)));
  }
  ASSERT_EQ(runPak({"create", pak, "-C", root.file("in"), "ok.txt"}).status, kExitOk);
  const Bytes before = readBytes(pak);
  const RunResult r = runPak({"add", pak, "-C", root.file("in"), "\xCE\xA9.txt"});
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_NE(r.err.find("which Windows-1252 lacks"), std::string::npos) << r.err;
  EXPECT_EQ(readBytes(pak), before);
}

}  // namespace
}  // namespace lundrove::cli
