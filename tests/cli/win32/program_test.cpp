// The Windows program as a process: its words reach it in UTF-16 whatever
// the system's code page, and what it prints to a file is UTF-8 with lines
// ending in "\n", the same bytes as on other systems.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/win1252.h"
#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;
using engine::compactArchive;
using engine::patternBytes;

std::wstring wide(const std::string& utf8) {
  const std::u16string text = *system::utf8ToUtf16(utf8);
  return std::wstring(text.begin(), text.end());
}

// The program built beside the tests; a path from the build machine's root
// is on Wine's drive Z:.
std::wstring programPath() {
  std::wstring path = wide(LUNDROVE_PAK_PROGRAM);
  if (path.starts_with(L"/")) {
    path = L"Z:" + path;
  }
  for (wchar_t& c : path) {
    c = c == L'/' ? L'\\' : c;
  }
  return path;
}

// Runs the program with `args`, its standard output and error into the
// files `out` and `err`; its exit status.
DWORD runProgramWide(const std::vector<std::wstring>& args, const std::string& out,
                     const std::string& err) {
  const std::wstring program = programPath();
  std::wstring command = L"\"" + program + L"\"";
  for (const std::wstring& arg : args) {
    command += L" \"" + arg + L"\"";
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const auto create = [&](const std::string& path) {
    return CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  const HANDLE outFile = create(out);
  const HANDLE errFile = create(err);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = outFile;
  startup.hStdError = errFile;
  PROCESS_INFORMATION child{};
  DWORD status = 255;
  if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &child)) {
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  CloseHandle(outFile);
  CloseHandle(errFile);
  return status;
}

DWORD runProgram(const std::vector<std::string>& args, const std::string& out,
                 const std::string& err) {
  std::vector<std::wstring> words;
  for (const std::string& arg : args) {
    words.push_back(wide(arg));
  }
  return runProgramWide(words, out, err);
}

std::string text(const Bytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(WindowsProgram, NamesOnTheCommandLineAndInItsOutputArriveIntact) {
  TempFolder root;
  const std::string folder = root.file("Jeux d'\xC3\xA9t\xC3\xA9");  // "Jeux d'été"
  const std::string name = "carte \xC5\x92 \xE2\x82\xAC.bsp";        // "carte Œ €.bsp"
  const std::string outside = "\xE6\x97\xA5\xE6\x9C\xAC.txt";        // Japanese, no Windows-1252
  writeTree(folder, {{name, patternBytes(20, 1)}, {outside, patternBytes(3, 2)}});
  const std::string pak = folder + "/archive \xC3\xA9t\xC3\xA9.pak";
  const std::string out = root.file("out.txt");
  const std::string err = root.file("err.txt");

  EXPECT_EQ(runProgram({"create", pak, "-C", folder, name}, out, err), 0u) << text(readBytes(err));
  EXPECT_EQ(readBytes(pak), compactArchive({{"carte \x8C \x80.bsp", patternBytes(20, 1)}}));

  EXPECT_EQ(runProgram({"list", pak}, out, err), 0u);
  EXPECT_EQ(text(readBytes(out)), name + "\n");
  EXPECT_EQ(text(readBytes(err)), "");

  // A name no code page of the system may hold reaches the program as it
  // is, and its message names it in UTF-8.
  EXPECT_EQ(runProgram({"create", root.file("new.pak"), "-C", folder, outside}, out, err), 1u);
  EXPECT_EQ(text(readBytes(err)), "lundrove-pak: " + outside + ": cannot be stored: holds \"" +
                                      outside.substr(0, 3) +
                                      "\", which Windows-1252 lacks, and entry names are "
                                      "Windows-1252; nothing written\n");
  EXPECT_FALSE(fs::exists(fsPath(root.file("new.pak"))));

  const std::string sortie = folder + "/sortie";
  fs::create_directory(fsPath(sortie));
  EXPECT_EQ(runProgram({"extract", pak, "-C", sortie}, out, err), 0u) << text(readBytes(err));
  EXPECT_EQ(readBytes(sortie + "/" + name), patternBytes(20, 1));

  // A word Windows can hold but Unicode cannot (half of a surrogate pair)
  // is a usage error, not a name made up.
  EXPECT_EQ(runProgramWide({L"list", std::wstring(1, wchar_t{0xD800}) + L".pak"}, out, err), 2u);
  EXPECT_EQ(text(readBytes(err)),
            "lundrove-pak: word 2 of the command line is not valid Unicode\n");

  EXPECT_EQ(runProgram({"list", "-"}, out, err), 2u);
  EXPECT_EQ(text(readBytes(out)), "");
  EXPECT_EQ(text(readBytes(err)).rfind("lundrove-pak: list: '-' is not an archive name", 0), 0u);
}

// The bytes of the file at `path`, read with the wide calls, which take a
// "\\?\" path past 260 characters as it is.
std::string wideFileText(const std::string& path) {
  const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return "(cannot open)";
  }
  std::string bytes(4096, '\0');
  DWORD read = 0;
  const BOOL ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(ok ? read : 0);
  return bytes;
}

// Paths are the system's own: a user folder outside Windows-1252
// (C:\Users\Łukasz) and a "\\?\" path past 260 characters go through every
// verb of the program as the system takes them.
TEST(WindowsProgram, PathsOutsideWindows1252AndPast260CharactersWork) {
  TempFolder root;
  std::string verbatim = "\\\\?\\" + root.path();
  for (char& c : verbatim) {
    c = c == '/' ? '\\' : c;
  }
  ASSERT_TRUE(CreateDirectoryW(wide(verbatim + "\\long").c_str(), nullptr));
  verbatim += "\\long";
  while (verbatim.size() < 300) {
    verbatim += "\\" + std::string(50, 'd');
    ASSERT_TRUE(CreateDirectoryW(wide(verbatim).c_str(), nullptr)) << verbatim;
  }
  const std::string user = root.file("Users/\xC5\x81ukasz/Documents");  // "Łukasz"
  fs::create_directories(fsPath(user));
  const std::string in = root.file("in");
  writeTree(in, {{"a.txt", textBytes("alpha")},
                 {"maps/b.bsp", textBytes("beta")},
                 {"c.txt", textBytes("gamma")}});
  const std::string out = root.file("out.txt");
  const std::string err = root.file("err.txt");
  const struct {
    const char* label;
    std::string folder;
  } cases[] = {
      {"a user folder outside Windows-1252", user},
      {"\\\\?\\ past 260 characters", verbatim},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string pak = c.folder + "\\q.pak";
    ASSERT_EQ(runProgram({"create", pak, "-C", in, "a.txt", "maps"}, out, err), 0u)
        << text(readBytes(err));
    ASSERT_EQ(runProgram({"add", pak, "-C", in, "c.txt"}, out, err), 0u) << text(readBytes(err));
    ASSERT_EQ(runProgram({"delete", pak, "a.txt"}, out, err), 0u) << text(readBytes(err));
    ASSERT_EQ(runProgram({"list", pak}, out, err), 0u) << text(readBytes(err));
    EXPECT_EQ(text(readBytes(out)), "maps/b.bsp\nc.txt\n");
    const std::string sortie = c.folder + "\\sortie";
    ASSERT_TRUE(CreateDirectoryW(wide(sortie).c_str(), nullptr));
    ASSERT_EQ(runProgram({"extract", pak, "-C", sortie}, out, err), 0u) << text(readBytes(err));
    EXPECT_EQ(wideFileText(sortie + "\\maps\\b.bsp"), "beta");
    EXPECT_EQ(wideFileText(sortie + "\\c.txt"), "gamma");
    EXPECT_EQ(runProgram({"check", pak}, out, err), 0u) << text(readBytes(err));
  }
}

}  // namespace
}  // namespace lundrove::cli
