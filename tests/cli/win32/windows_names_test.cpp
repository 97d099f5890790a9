// What the command line does its own way on Windows: "\" between folders in
// operands and -C, drives refused where absolute paths are, and entry names
// that Windows would read as another file (devices, trailing dots, case).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/system_paths.h"
#include "system/file.h"
#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;
using engine::compactArchive;
using engine::folderNames;
using engine::patternBytes;

std::string withBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

class WindowsCommandLine : public testing::Test {
 protected:
  void SetUp() override { fs::create_directory(fsPath(out_)); }
  TempFolder root_;
  std::string pak_ = root_.file("a.pak");
  std::string out_ = root_.file("out");
};

TEST_F(WindowsCommandLine, NamesWindowsWouldReadAsAnotherAreNotWritten) {
  const struct {
    const char* name;
    const char* inMessage;
  } refused[] = {
      {"CON", "\"CON\" is the name of a device on Windows"},
      {"nul.txt", "\"nul.txt\" is the name of a device"},
      {"maps/aux/x.bsp", "\"aux\" is the name of a device"},
      {"COM1.bsp", "\"COM1.bsp\" is the name of a device"},
      {"trail.", "\"trail.\" ends in a dot or a space"},
      {"space ", "\"space \" ends in a dot or a space"},
      {".. /x", "\".. \" ends in a dot or a space"},
      {"x.txt:hidden", "\"x.txt:hidden\" holds a character Windows does not allow"},
      {"a:b", "starts with a drive letter"},
      {"what?", "holds a character Windows does not allow"},
      {"C:\\x", "starts with a drive letter"},
      {"\\\\server\\share\\x", "the name is absolute"},
      {"..\\x", "\"..\" part"},
  };
  std::vector<engine::StoredFile> files = {{"maps\\b.bsp", patternBytes(3, 1)}};
  for (const auto& r : refused) {
    files.push_back({r.name, patternBytes(4, 2)});
  }
  writeFile(pak_, compactArchive(files));
  const RunResult r = runPak({"extract", pak_, "-C", out_});
  EXPECT_EQ(r.status, kExitTrouble);
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << r.err;
  }
  EXPECT_EQ(treeContents(out_), (std::map<std::string, Bytes>{{"maps/b.bsp", patternBytes(3, 1)}}));
  EXPECT_EQ(folderNames(root_.path()), (std::vector<std::string>{"a.pak", "out"}));

  // --flat looks at the file title alone.
  const RunResult flat = runPak({"extract", pak_, "-C", out_, "--flat", "maps/aux", "CON"});
  EXPECT_EQ(flat.status, kExitTrouble);
  EXPECT_NE(flat.err.find("\"CON\" is the name of a device"), std::string::npos) << flat.err;
  EXPECT_TRUE(fs::exists(fsPath(out_ + "/x.bsp")));
}

// Archive paths Windows forbids or keeps for a device are refused with that
// reason, not taken for missing files, and nothing is written.
TEST_F(WindowsCommandLine, ArchivePathsWindowsForbidsAreRefusedWithTheirReason) {
  const std::string tree = root_.file("tree");
  writeTree(tree, {{"a.txt", textBytes("a")}});
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"NUL.pak", "the name of a device on Windows"},
      {"con", "the name of a device on Windows"},
      {"a<b>.pak", "a name Windows does not allow"},
      {"x.pak:flux", "a name Windows does not allow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = root_.file(c.name);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", path},
          std::vector<std::string>{"create", path, "-C", tree, "a.txt"}}) {
      const RunResult r = runPak(args);
      EXPECT_EQ(r.status, kExitTrouble);
      EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("No such file"), std::string::npos) << r.err;
    }
  }
  EXPECT_EQ(folderNames(root_.path()), (std::vector<std::string>{"out", "tree"}));
}

// Every verb takes paths behind the "\\?\" prefix, as Windows programs
// give them for long paths.
TEST_F(WindowsCommandLine, VerbatimPathsAreTakenByEveryVerb) {
  std::string absolute;
  ASSERT_EQ(system::absolutePath(root_.path(), absolute), 0);
  const std::string verbatim = "\\\\?\\" + withBackslashes(absolute);
  const std::string tree = root_.file("tree");
  writeTree(tree, {{"maps/a.bsp", patternBytes(6, 1)}, {"b.txt", textBytes("b")}});
  const std::string pak = verbatim + "\\v.pak";
  const RunResult created = runPak({"create", pak, "-C", verbatim + "\\tree", "maps"});
  ASSERT_EQ(created.status, kExitOk) << created.err;
  const RunResult added = runPak({"add", pak, "-C", verbatim + "\\tree", "b.txt"});
  ASSERT_EQ(added.status, kExitOk) << added.err;
  const RunResult listed = runPak({"list", pak});
  EXPECT_EQ(listed.status, kExitOk) << listed.err;
  EXPECT_EQ(listed.out, "maps/a.bsp\nb.txt\n");
  const RunResult extracted = runPak({"extract", pak, "-C", verbatim + "\\out"});
  EXPECT_EQ(extracted.status, kExitOk) << extracted.err;
  EXPECT_EQ(treeContents(out_), (std::map<std::string, Bytes>{{"maps/a.bsp", patternBytes(6, 1)},
                                                              {"b.txt", textBytes("b")}}));
}

// Windows folders ignore case, accented letters too: two entries that
// differ only so give one file, and both are named.
TEST_F(WindowsCommandLine, NamesDifferingInCaseAreOneOutput) {
  writeFile(pak_, compactArchive({{"\xC9t\xE9.txt", textBytes("first")},
                                  {"\xE9T\xC9.TXT", textBytes("second")}}));
  const RunResult r = runPak({"extract", pak_, "-C", out_});
  EXPECT_EQ(r.status, kExitTrouble);
  // The output named as a Windows user types it, "\" between its folders.
  EXPECT_NE(r.err.find("give the same output " + withBackslashes(out_) + "\\\xC3\xA9T\xC3\x89.TXT"),
            std::string::npos)
      << r.err;
  const std::vector<std::string> names = folderNames(out_);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(readBytes(out_ + "/" + names[0]), textBytes("second"));
}

TEST_F(WindowsCommandLine, AReadOnlyFileIsLeftAsItWas) {
  writeFile(pak_, compactArchive({{"ro.txt", textBytes("new")}, {"rw.txt", textBytes("new")}}));
  writeFile(out_ + "/ro.txt", textBytes("old"));
  writeFile(out_ + "/rw.txt", textBytes("old"));
  fs::permissions(fsPath(out_ + "/ro.txt"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const RunResult r = runPak({"extract", pak_, "-C", out_});
  fs::permissions(fsPath(out_ + "/ro.txt"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_NE(r.err.find("'ro.txt' (record 1): read-only"), std::string::npos) << r.err;
  EXPECT_EQ(readBytes(out_ + "/ro.txt"), textBytes("old"));
  EXPECT_EQ(readBytes(out_ + "/rw.txt"), textBytes("new"));
}

// A link planted where a folder should be (a symbolic link to a folder
// outside) stops its entry; nothing is written through it.
TEST_F(WindowsCommandLine, APlantedFolderLinkIsNotFollowed) {
  const std::string outside = root_.file("outside");
  fs::create_directory(fsPath(outside));
  const std::wstring link = fsPath(out_ + "/maps").wstring();
  const std::wstring target = fsPath(outside).wstring();
  // Wine takes the call and makes nothing: what stands there is looked at.
  const BOOL made = CreateSymbolicLinkW(
      link.c_str(), target.c_str(),
      SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  const DWORD attributes = GetFileAttributesW(link.c_str());
  if (!made || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "no symbolic link can be made here";
  }
  writeFile(pak_, compactArchive({{"maps/x.bsp", patternBytes(3)}, {"y", patternBytes(2)}}));
  const RunResult r = runPak({"extract", pak_, "-C", out_});
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_NE(r.err.find("a link or a file stands where a folder should be; not followed"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(folderNames(outside), std::vector<std::string>{});
  EXPECT_EQ(readBytes(out_ + "/y"), patternBytes(2));
}

// The standard library throws on such a name where UTF-8 is asked of it;
// the listing takes it as a name without text.
TEST(Utf8NameOf, HalfASurrogatePairIsNoText) {
  EXPECT_EQ(utf8NameOf(fs::path(std::wstring(L"bad") + wchar_t{0xD800})), std::nullopt);
  EXPECT_EQ(utf8NameOf(fs::path(std::wstring(L"caf") + wchar_t{0xE9})), "caf\xC3\xA9");
  EXPECT_EQ(utf8NameOf(fs::path(L"\xD83C\xDFAE")), "\xF0\x9F\x8E\xAE");  // a pair: one character
}

// A Windows name may hold half of a surrogate pair: no UTF-8 text, no
// Windows-1252 name can hold it, and the create is refused, not ended.
TEST_F(WindowsCommandLine, ANameThatIsNotUnicodeIsRefused) {
  const std::string tree = root_.file("tree");
  writeTree(tree, {{"good.txt", textBytes("good")}});
  const std::wstring bad = fsPath(tree).wstring() + L"\\bad" + wchar_t{0xD800} + L".txt";
  const HANDLE made = CreateFileW(bad.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made == INVALID_HANDLE_VALUE) {
    GTEST_SKIP() << "no such name can be made here (error " << GetLastError() << ")";
  }
  CloseHandle(made);
  const RunResult r = runPak({"create", pak_, "-C", tree, "."});
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_NE(r.err.find("holds a file whose name is not valid Unicode; nothing written"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(fsPath(pak_)));
  DeleteFileW(bad.c_str());
}

// Operands and -C as a Windows user types them give the archive the same
// tree gives on any system.
TEST_F(WindowsCommandLine, BackslashesAndDrivesInOperands) {
  const std::string tree = root_.file("tree");
  writeTree(tree, {{"maps/start.bsp", patternBytes(30, 1)},
                   {"maps/e1/m1.bsp", patternBytes(7, 2)},
                   {"sound/a.wav", patternBytes(5, 3)}});
  const std::string folder = withBackslashes(tree);
  ASSERT_EQ(folder.find('/'), std::string::npos);
  const RunResult created =
      runPak({"create", pak_, "-C", folder, "maps\\start.bsp", "maps\\e1\\", "sound"});
  ASSERT_EQ(created.status, kExitOk) << created.err;
  EXPECT_EQ(readBytes(pak_), compactArchive({{"maps/e1/m1.bsp", patternBytes(7, 2)},
                                             {"maps/start.bsp", patternBytes(30, 1)},
                                             {"sound/a.wav", patternBytes(5, 3)}}));

  const RunResult extracted =
      runPak({"extract", withBackslashes(pak_), "-C", withBackslashes(out_), "maps\\e1"});
  EXPECT_EQ(extracted.status, kExitOk) << extracted.err;
  EXPECT_EQ(treeContents(out_),
            (std::map<std::string, Bytes>{{"maps/e1/m1.bsp", patternBytes(7, 2)}}));

  const std::string fresh = root_.file("new.pak");
  for (const std::string& operand :
       {tree + "/maps/start.bsp", folder + "\\sound", std::string("C:x"), std::string("\\maps"),
        std::string("\\\\server\\share\\x")}) {
    SCOPED_TRACE(operand);
    const RunResult r = runPak({"create", fresh, "-C", folder, "sound", operand});
    EXPECT_EQ(r.status, kExitTrouble);
    EXPECT_NE(r.err.find("an absolute path cannot be stored"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(fsPath(fresh)));
  }
}

}  // namespace
}  // namespace lundrove::cli
