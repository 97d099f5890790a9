// What only the Windows file layer has to get right: device names and
// streams, wide-character names, share modes, case-blind names, long paths.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/extraction.h"
#include "engine/in_place_edit.h"
#include "engine/output_names.h"
#include "engine/rebuild.h"
#include "engine/temp_names.h"
#include "system/file.h"
#include "system/file_names.h"
#include "tests/engine/copy_test_support.h"

namespace lundrove::engine {
namespace {

std::wstring wideOf(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

// A handle of another program's kind on `path`: CreateFileW with the share
// mode given.
HANDLE foreignHandle(const std::string& path, DWORD share) {
  return CreateFileW(wideOf(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Windows paths split at either separator and after a drive's ":"; the
// root of a drive stays a folder of its own.
TEST(Win32File, PathsSplitIntoFolderAndName) {
  const struct {
    const char* path;
    const char* folder;
    const char* name;
    const char* tempPrefix;
  } cases[] = {
      {"C:\\a\\b.pak", "C:\\a", "b.pak", "C:\\a\\.b.pak.lundrove-"},
      {"C:\\b.pak", "C:\\", "b.pak", "C:\\.b.pak.lundrove-"},
      {"C:b.pak", "C:", "b.pak", "C:.b.pak.lundrove-"},
      {"C:/a/b.pak", "C:/a", "b.pak", "C:/a/.b.pak.lundrove-"},
      {"a\\b/c.pak", "a\\b", "c.pak", "a\\b/.c.pak.lundrove-"},
      {"\\\\server\\share\\b.pak", "\\\\server\\share", "b.pak",
       "\\\\server\\share\\.b.pak.lundrove-"},
      {"b.pak", "", "b.pak", ".b.pak.lundrove-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(folderOf(c.path), c.folder);
    EXPECT_EQ(lastPartOf(c.path), c.name);
    EXPECT_EQ(tempPrefixFor(c.path), c.tempPrefix);
  }
}

// The folder's absolute path as a Windows user writes it, "\" between its
// parts.
std::string windowsAbsolute(const std::string& path) {
  std::string absolute;
  EXPECT_EQ(system::absolutePath(path, absolute), 0);
  for (char& c : absolute) {
    c = c == '/' ? '\\' : c;
  }
  return absolute;
}

// Names that Windows takes for a device or for a stream inside another file
// are never opened or made as files, are refused with a reason that says
// so, and refusing them leaks no handle.
TEST(Win32File, DeviceNamesAndStreamsAreNeverFiles) {
  TempFolder folder;
  writeFile(folder.file("a.pak"), compactArchive({}));
  const struct {
    std::string path;
    int readError;    // openRead
    int createError;  // createExclusive
  } cases[] = {
      {"NUL", system::kDeviceNameError, system::kDeviceNameError},
      {folder.file("nul"), system::kDeviceNameError, system::kDeviceNameError},
      {folder.file("NUL.pak"), system::kDeviceNameError, system::kDeviceNameError},
      {folder.file("aux .txt"), system::kDeviceNameError, system::kDeviceNameError},
      {folder.file("COM1"), system::kDeviceNameError, system::kDeviceNameError},
      {"\\\\?\\" + windowsAbsolute(folder.path()) + "\\con.pak", system::kDeviceNameError,
       system::kDeviceNameError},
      {folder.file("a.pak:hidden"), system::kForbiddenNameError, system::kForbiddenNameError},
      {folder.file("x.pak:flux"), system::kForbiddenNameError, system::kForbiddenNameError},
      {folder.file("x:y"), system::kForbiddenNameError, system::kForbiddenNameError},
      {folder.file("a<b>.pak"), system::kForbiddenNameError, system::kForbiddenNameError},
      {folder.path(), EISDIR, EEXIST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    DWORD handlesBefore = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesBefore));
    system::File file;
    EXPECT_EQ(file.openRead(c.path), c.readError);
    EXPECT_EQ(file.createExclusive(c.path), c.createError);
    EXPECT_FALSE(file.isOpen());
    DWORD handlesAfter = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesAfter));
    EXPECT_EQ(handlesAfter, handlesBefore);
  }
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"a.pak"});
}

// An archive at a device name is neither opened nor built: the failure says
// why, and no temporary is written beside it first.
TEST(Win32File, AnArchiveAtADeviceNameIsRefusedBeforeAnythingIsWritten) {
  TempFolder folder;
  auto state = emptyState();
  const Status opened = checkArchive(*state, folder.file("NUL.pak"));
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.failure().kind, FailureKind::kCannotOpen);
  EXPECT_EQ(opened.failure().osError, system::kDeviceNameError);
  writeFile(folder.file("b.bin"), patternBytes(9, 2));
  addFile(*state, folder.file("b.bin"), "b");
  SilentProgress progress;
  const Status built = rebuildArchive(*state, folder.file("NUL.pak"), progress);
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.failure().kind, FailureKind::kCannotCreate);
  EXPECT_EQ(built.failure().osError, system::kDeviceNameError);
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"b.bin"});
}

// Paths behind the "\\?\" prefix, which Windows hands to the file system as
// they are, open, build and extract as any other.
TEST(Win32File, VerbatimPathsWorkAsAnyOther) {
  TempFolder folder;
  const std::string verbatim = "\\\\?\\" + windowsAbsolute(folder.path());
  writeFile(folder.file("a.pak"), compactArchive({{"x", patternBytes(5)}}));
  auto state = emptyState();
  openArchive(*state, verbatim + "\\a.pak");
  writeFile(folder.file("b.bin"), patternBytes(9, 2));
  addFile(*state, verbatim + "\\b.bin", "b");
  SilentProgress progress;
  const Status built = rebuildArchive(*state, verbatim + "\\c.pak", progress);
  ASSERT_TRUE(built.ok()) << built.failure().osError;
  EXPECT_EQ(readBytes(folder.file("c.pak")),
            compactArchive({{"x", patternBytes(5)}, {"b", patternBytes(9, 2)}}));
  ASSERT_TRUE(CreateDirectoryW(wideOf(folder.file("out")).c_str(), nullptr));
  EXPECT_TRUE(extractAll(*state, verbatim + "\\out", progress).ok());
  EXPECT_EQ(readBytes(folder.file("out/b")), patternBytes(9, 2));
  // "/" is no separator behind the prefix for the system: it is one here.
  EXPECT_TRUE(extractRow(*state, 0, verbatim + "/out/one.bin", progress).ok());
  EXPECT_EQ(readBytes(folder.file("out/one.bin")), patternBytes(5));
  // The network form gets as far as asking for the server.
  system::File file;
  const int rc = file.openRead("\\\\?\\UNC\\no-such-server\\share\\a.pak");
  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, system::kForbiddenNameError);
  EXPECT_NE(rc, system::kDeviceNameError);
}

// Entry names that are devices or streams on Windows are reported as such,
// before any output is opened or made for them; the other rows are written
// and nothing else appears.
TEST(Win32File, ExtractionRefusesDeviceAndStreamNames) {
  TempFolder folder;
  writeFile(folder.file("a.pak"), compactArchive({{"first.txt", patternBytes(3)},
                                                  {"nul", patternBytes(4)},
                                                  {"a.pak:hidden", patternBytes(6)},
                                                  {"CON", patternBytes(2)},
                                                  {"aux.txt", patternBytes(2)},
                                                  {"NUL.txt", patternBytes(2)},
                                                  {"last.txt", patternBytes(7)}}));
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  CreateDirectoryW(wideOf(folder.file("out")).c_str(), nullptr);
  SilentProgress progress;
  const ExtractionReport report = extractAll(*state, folder.file("out"), progress);
  // Their names give no output: refused while planned, before any open,
  // each with the reason that says what Windows would make of it.
  std::vector<int> rows;
  for (const Failure& f : report.failures) {
    EXPECT_EQ(f.kind, FailureKind::kUnusableTitle);
    rows.push_back(f.row);
  }
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 5}));
  std::vector<std::pair<int, NameProblem>> reasons;
  for (const UnusableName& u : report.unusableNames) {
    reasons.emplace_back(u.row, u.refusal.problem);
  }
  const NameProblem device = NameProblem::kWindowsDevice;
  EXPECT_EQ(reasons,
            (std::vector<std::pair<int, NameProblem>>{{1, device},
                                                      {2, NameProblem::kWindowsReservedCharacter},
                                                      {3, device},
                                                      {4, device},
                                                      {5, device}}));
  EXPECT_EQ(folderNames(folder.file("out")), (std::vector<std::string>{"first.txt", "last.txt"}));
  EXPECT_EQ(readBytes(folder.file("out/last.txt")), patternBytes(7));
  // One row to a device name, as the dialog would give it.
  const ExtractionReport one = extractRow(*state, 0, folder.file("out/PRN.txt"), progress);
  ASSERT_EQ(one.failures.size(), 1u);
  EXPECT_EQ(one.failures[0].osError, system::kDeviceNameError);
  EXPECT_EQ(folderNames(folder.file("out")), (std::vector<std::string>{"first.txt", "last.txt"}));
}

// Windows-1252 names reach the disk as the same characters in UTF-16,
// whatever the machine's code page: looked up here by their wide names.
TEST(Win32File, AccentedNamesAreWrittenAsTheirUnicodeCharacters) {
  TempFolder folder;
  writeFile(folder.file("a.pak"), compactArchive({{"caf\xE9.txt", patternBytes(3)},
                                                  {"\x80uro \x9C.txt", patternBytes(4)}}));
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  SilentProgress progress;
  ASSERT_TRUE(extractAll(*state, folder.path(), progress).ok());
  const std::wstring base = wideOf(folder.path()) + L"\\";
  for (const std::wstring& name :
       {std::wstring(L"caf\u00E9.txt"), std::wstring(L"\u20ACuro \u0153.txt")}) {
    EXPECT_NE(GetFileAttributesW((base + name).c_str()), INVALID_FILE_ATTRIBUTES);
  }
  EXPECT_EQ(readBytes(folder.file("caf\xC3\xA9.txt")), patternBytes(3));
}

// Names differing only in case, or in the separator, are one file: the open
// archive is protected under any of them.
TEST(Win32File, TheArchiveIsProtectedUnderAnySpellingOfItsName) {
  TempFolder folder;
  writeFile(folder.file("a.pak"), compactArchive({{"x", patternBytes(5)}}));
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  const std::vector<std::byte> before = readBytes(folder.file("a.pak"));
  std::string backslashed = folder.file("A.PAK");
  for (char& c : backslashed) {
    c = c == '/' ? '\\' : c;
  }
  for (const std::string& out : {folder.file("A.PAK"), backslashed}) {
    SCOPED_TRACE(out);
    SilentProgress progress;
    const ExtractionReport report = extractRow(*state, 0, out, progress);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].kind, FailureKind::kOutputIsSource);
  }
  EXPECT_EQ(readBytes(folder.file("a.pak")), before);
}

// The archive held open by the program is rebuilt in place; held by another
// program that does not share it, the rebuild fails and leaves the file,
// the open handle and the folder as they were.
TEST(Win32File, RebuildReplacesTheOpenArchiveUnlessAnotherProgramHoldsIt) {
  TempFolder folder;
  writeFile(folder.file("a.pak"), compactArchive({{"x", patternBytes(5)}}));
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  writeFile(folder.file("b.bin"), patternBytes(9, 2));
  addFile(*state, folder.file("b.bin"), "b");
  SilentProgress progress;
  const std::vector<std::byte> both =
      compactArchive({{"x", patternBytes(5)}, {"b", patternBytes(9, 2)}});
  ASSERT_TRUE(rebuildArchive(*state, folder.file("a.pak"), progress).ok());
  EXPECT_EQ(readBytes(folder.file("a.pak")), both);

  system::FileIdentity heldBefore;
  ASSERT_EQ(state->archiveHandle().identity(heldBefore), 0);
  const HANDLE other = foreignHandle(folder.file("a.pak"), FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  const Status status = rebuildArchive(*state, folder.file("a.pak"), progress);
  CloseHandle(other);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.failure().kind, FailureKind::kWriteFailed);
  EXPECT_EQ(readBytes(folder.file("a.pak")), both);
  ASSERT_TRUE(state->archiveHandle().isOpen());
  system::FileIdentity heldAfter;
  ASSERT_EQ(state->archiveHandle().identity(heldAfter), 0);
  EXPECT_EQ(heldAfter, heldBefore);
  EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"a.pak", "b.bin"}));
  // The rows still read from the archive.
  const ExtractionReport one = extractRow(*state, 0, folder.file("x.out"), progress);
  EXPECT_TRUE(one.ok());
  EXPECT_EQ(readBytes(folder.file("x.out")), patternBytes(5));
}

// The read-only flag is what the program takes for a file no one may write:
// a build leaves such an archive as it was, and replaces a writable one.
TEST(Win32File, AReadOnlyArchiveIsNotReplacedAndAWritableOneIs) {
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "writable");
    TempFolder folder;
    const std::vector<std::byte> old = compactArchive({{"x", patternBytes(5)}});
    writeFile(folder.file("a.pak"), old);
    const std::wstring wide = wideOf(folder.file("a.pak"));
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(),
                                   readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL));
    auto state = emptyState();
    writeFile(folder.file("b.bin"), patternBytes(9, 2));
    addFile(*state, folder.file("b.bin"), "b");
    SilentProgress progress;
    const Status status = rebuildArchive(*state, folder.file("a.pak"), progress);
    EXPECT_EQ(status.ok(), !readOnly);
    if (readOnly) {
      EXPECT_EQ(status.failure().kind, FailureKind::kReadOnly);
      EXPECT_EQ(readBytes(folder.file("a.pak")), old);
    } else {
      EXPECT_EQ(readBytes(folder.file("a.pak")), compactArchive({{"b", patternBytes(9, 2)}}));
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_READONLY) != 0, readOnly);
    EXPECT_EQ(folderNames(folder.path()), (std::vector<std::string>{"a.pak", "b.bin"}));
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// The attributes of the temporaries that stand in `folder` now.
std::vector<DWORD> temporaryAttributes(const std::string& folder) {
  std::vector<DWORD> found;
  for (const std::string& name : folderNames(folder)) {
    if (name.find(".lundrove-") != std::string::npos) {
      found.push_back(GetFileAttributesW(wideOf(folder + "/" + name).c_str()));
    }
  }
  return found;
}

// The temporaries of a build and of the extractions are hidden from Explorer
// while they are written, as their leading "." hides them elsewhere; the
// files they become are not.
TEST(Win32File, TemporariesAreHiddenAndTheFilesTheyBecomeAreNot) {
  TempFolder folder;
  writeFile(folder.file("a.pak"), compactArchive({{"x", patternBytes(5)}}));
  for (const char* out : {"all", "one", "kept"}) {
    ASSERT_TRUE(CreateDirectoryW(wideOf(folder.file(out)).c_str(), nullptr));
  }
  writeFile(folder.file("all/x"), textBytes("old"));  // replaced: synced first
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  std::string watched;
  std::vector<DWORD> seen;
  // Looked at before each file is named: when it is synced to replace an
  // old one, or renamed to a free name.
  system::setFileCallHook([&](system::FileCall call) {
    if (call == system::FileCall::kSync || call == system::FileCall::kRenameNoReplace) {
      for (const DWORD attributes : temporaryAttributes(watched)) {
        seen.push_back(attributes);
      }
    }
    return 0;
  });
  SilentProgress progress;
  const struct {
    const char* label;
    std::string folder;
    std::function<bool()> write;
  } writers[] = {
      {"build", folder.path(),
       [&] { return rebuildArchive(*state, folder.file("a.pak"), progress).ok(); }},
      {"extract all over an old file", folder.file("all"),
       [&] { return extractAll(*state, folder.file("all"), progress).ok(); }},
      {"extract one", folder.file("one"),
       [&] { return extractRow(*state, 0, folder.file("one/x"), progress).ok(); }},
      {"folders kept", folder.file("kept"),
       [&] { return extractRows(*state, folder.file("kept"), {0}, {}, progress).ok(); }},
  };
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.label);
    seen.clear();
    watched = writer.folder;
    ASSERT_TRUE(writer.write());
    ASSERT_FALSE(seen.empty());
    for (const DWORD attributes : seen) {
      EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
      EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << attributes;
    }
  }
  system::setFileCallHook({});
  for (const std::string& path :
       {folder.file("a.pak"), folder.file("all/x"), folder.file("one/x"), folder.file("kept/x")}) {
    SCOPED_TRACE(path);
    const DWORD attributes = GetFileAttributesW(wideOf(path).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(readBytes(path).size(), path.ends_with("a.pak") ? 12u + 64u + 5u : 5u);
  }
}

// A temporary that another program is writing is held: a clean-up leaves it,
// and removes it once that program is gone.
TEST(Win32File, ALiveTemporaryIsToldFromADeadOne) {
  TempFolder folder;
  system::Folder here;
  ASSERT_EQ(here.open(folder.path()), 0);
  system::File writing;
  std::string name;
  ASSERT_EQ(
      claimTempName(
          "x", [&](const std::string& c) { return createLockedTemp(here, c, writing); }, name),
      0);
  removeLeftoverTemps(here, "x");
  EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{name});
  writing.close();
  removeLeftoverTemps(here, "x");
  EXPECT_TRUE(folderNames(folder.path()).empty());
}

// Paths near the program's limit of 259 characters still get their
// temporary files, whose names take them past the classic 260.
TEST(Win32File, OutputsNearTheLengthLimitAreWritten) {
  TempFolder folder;
  writeFile(folder.file("a.pak"), compactArchive({{"x", patternBytes(5)}}));
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  const std::string base = folder.file("");
  const std::string deep = base + std::string(200 - base.size(), 'd');
  ASSERT_TRUE(CreateDirectoryW(wideOf(deep).c_str(), nullptr));
  const std::string out = deep + "/" + std::string(257 - deep.size(), 'o');
  ASSERT_EQ(out.size(), 258u);
  SilentProgress progress;
  for (int round = 0; round < 2; ++round) {  // a new output, then a replaced one
    EXPECT_TRUE(extractRow(*state, 0, out, progress).ok());
  }
  EXPECT_EQ(readBytes(out), patternBytes(5));
  EXPECT_EQ(folderNames(deep).size(), 1u);
}

// Another program holds the archive open for reading without letting others
// write it: the edit cannot be made in place and the archive is rewritten
// whole instead, which the system may refuse too while that program holds
// it (Wine does): then nothing changes. With every share, it is changed in
// place.
TEST(Win32File, AnArchiveOthersMayNotWriteIsRewrittenInsteadOfChangedInPlace) {
  TempFolder folder;
  const std::vector<std::byte> old =
      compactArchive({{"a", patternBytes(1000, 1)}, {"b", patternBytes(2000, 2)}});
  writeFile(folder.file("b.bin"), patternBytes(7, 3));
  for (const DWORD share : {DWORD{FILE_SHARE_READ | FILE_SHARE_DELETE},
                            DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    const bool othersMayWrite = (share & FILE_SHARE_WRITE) != 0;
    SCOPED_TRACE(othersMayWrite ? "shared for writing" : "not shared for writing");
    writeFile(folder.file("a.pak"), old);
    auto state = emptyState();
    openArchive(*state, folder.file("a.pak"));
    addFile(*state, folder.file("b.bin"));
    const HANDLE other = foreignHandle(folder.file("a.pak"), share);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    SilentProgress progress;
    const EditResult result = editArchive(*state, {}, progress);
    CloseHandle(other);
    EXPECT_EQ(result.rewritten,
              othersMayWrite ? RewriteReason::kNone : RewriteReason::kNotWritable);
    state.reset();
    const std::vector<std::byte> now = readBytes(folder.file("a.pak"));
    if (othersMayWrite) {
      ASSERT_TRUE(result.ok()) << static_cast<int>(result.status.failure().kind);
      EXPECT_EQ(now.size(), old.size() + 7 + 3 * 64);
    } else if (result.ok()) {
      EXPECT_EQ(now.size(), old.size() + 7 + 64);
    } else {
      EXPECT_EQ(result.status.failure().kind, FailureKind::kWriteFailed);
      EXPECT_EQ(now, old);
    }
  }
}

}  // namespace
}  // namespace lundrove::engine
