// The system's open and save dialogs through the Win32 backend: filter,
// title, default extension, the current folder, and paths converted to
// Windows-1252 explicitly (refused when they cannot be).
#include <fstream>

#include "platform/win32/win32_text.h"
#include "tests/platform/win32/win32_test_support.h"

namespace lundrove::platform::win32 {
namespace {

using FileDialogTest = Win32PlatformTest;

// The name field may be a combo box or a plain edit line, so both ids are kept and answerDialog
// takes the one the dialog has.
constexpr int kFileNameCombo = 0x47C;  // cmb13
constexpr int kFileNameEdit = 0x480;   // edt1
constexpr int kFilterCombo = 0x470;    // cmb1

// The default extension is txt although the filter is *.pak, so an added extension tells where it
// came from: "exists" becomes "exists.pak" through the filter, "notes" becomes "notes.txt" under
// *.*.
FileDialogRequest pakRequest(std::uint32_t flags) {
  FileDialogRequest request;
  request.title = "Ouvrir un fichier PAK";
  request.filterDescription = "Fichier PAK (*.pak)";
  request.filterPattern = "*.pak";
  request.defaultExtension = "txt";
  request.flags = flags;
  request.wantTitle = true;
  return request;
}

// Without OFN_FILEMUSTEXIST an open dialog also confirms a name that has no file, which the
// "absent" cases below rely on.
constexpr std::uint32_t kOpenFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
// The overwrite prompt is a second box that answerDialog does not answer, so the save tests type
// names that lead to no existing file.
constexpr std::uint32_t kSaveFlags = kOpenFlags | OFN_OVERWRITEPROMPT;

// Types the name into the dialog with this title and confirms it; an empty
// name cancels instead.
void answerDialog(const std::wstring& title, const std::wstring& name,
                  std::wstring* filterShown = nullptr) {
  // Title and name are copied, since the attempt runs from the dialog's own loop after this
  // function has returned. The string behind filterShown is not copied and must outlive the
  // dialog.
  whileOpen([=] {
    const HWND dialog = findDialogWindow(title);
    // Not open yet: false keeps the attempt queued for the next tick.
    if (dialog == nullptr)
      return false;
    if (filterShown != nullptr) {
      const HWND filter = GetDlgItem(dialog, kFilterCombo);
      wchar_t text[128] = {};
      GetWindowTextW(filter, text, 128);
      *filterShown = text;
    }
    if (name.empty()) {
      pressButton(dialog, IDCANCEL);
      return true;
    }
    const int field =
        GetDlgItem(dialog, kFileNameCombo) != nullptr ? kFileNameCombo : kFileNameEdit;
    SetDlgItemTextW(dialog, field, name.c_str());
    pressButton(dialog, IDOK);
    return true;
  });
}

// The stream is a temporary, closed at the end of the statement, so the file is complete before a
// dialog looks for it.
void touch(const std::filesystem::path& path) {
  std::ofstream(path, std::ios::binary) << "PACK";
}

TEST_F(FileDialogTest, AConfirmedChoiceGivesItsPathAndMovesTheCurrentFolder) {
  const std::filesystem::path chosen = folder / L"caf\u00e9 d'\u00e9t\u00e9.pak";
  touch(chosen);
  std::wstring filterShown;
  // Queued first, because getOpenFileName does not return until the dialog is answered.
  answerDialog(L"Ouvrir un fichier PAK", chosen.wstring(), &filterShown);
  const FileDialogResult result = platform->getOpenFileName(pakRequest(kOpenFlags));
  ASSERT_EQ(result.outcome, FileDialogOutcome::Confirmed);
  EXPECT_EQ(result.path, pathFromWide(chosen.wstring()));
  EXPECT_EQ(result.title, "caf\xC3\xA9 d'\xC3\xA9t\xC3\xA9.pak");  // the system's, UTF-8
  EXPECT_EQ(filterShown, L"Fichier PAK (*.pak)");
  // Compares the folders on disk, not their spelling, which may differ for the same temporary
  // folder.
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), folder));
}

TEST_F(FileDialogTest, CancellingLeavesTheCurrentFolderAlone) {
  const std::filesystem::path before = std::filesystem::current_path();
  answerDialog(L"Ouvrir un fichier PAK", L"");
  const FileDialogResult result = platform->getOpenFileName(pakRequest(kOpenFlags));
  EXPECT_EQ(result.outcome, FileDialogOutcome::Cancelled);
  EXPECT_EQ(result.path, "");
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(FileDialogTest, ASavedNameWithoutExtensionGetsTheDefaultOne) {
  FileDialogRequest request = pakRequest(kSaveFlags);
  // The trailing space counts: findDialogWindow compares the whole caption, so this title and the
  // one given to answerDialog must match exactly.
  request.title = "Extraire un fichier... ";
  request.filterDescription = "Tous types de Fichier (*.*)";
  request.filterPattern = "*.*";
  request.wantTitle = false;
  answerDialog(L"Extraire un fichier... ", (folder / L"notes").wstring());
  const FileDialogResult result = platform->getSaveFileName(request);
  ASSERT_EQ(result.outcome, FileDialogOutcome::Confirmed);
  EXPECT_EQ(result.path, pathFromWide((folder / L"notes.txt").wstring()));
  EXPECT_EQ(result.title, "");
}

// The names typed into the four dialogs, as the system's dialogs give them
// back (the same table is in the Qt backend's tests).
TEST_F(FileDialogTest, ATypedNameGetsTheExtensionTheSystemsDialogGivesIt) {
  // These must exist before the first case: an open dialog's answer depends on which files are
  // there, as "exists" and "absent" show with the same filter.
  for (const wchar_t* name : {L"exists.pak", L"plain", L"notes2.txt", L"both", L"both.pak"}) {
    touch(folder / name);
  }
  struct Case {
    const wchar_t* title;
    bool save;
    const char* description;
    const char* pattern;
    std::wstring typed;
    std::wstring chosen;
  };
  const wchar_t* create = L"Cr\u00e9er un nouveau fichier PAK";
  const wchar_t* open = L"Ouvrir un fichier PAK";
  const wchar_t* add = L"Ajouter un fichier PAK";
  const wchar_t* extract = L"Extraire un fichier... ";
  const char* pak = "Fichier PAK (*.pak)";
  const char* all = "Tous types de Fichiers (*.*)";
  // When saving, a name with a dot stays as typed, even "fin.", and one without gets .pak from the
  // filter or .txt under *.*. When opening, an extension is added only if that file exists: "both"
  // becomes "both.pak" although "both" exists too, while "notes2" finds "notes2.txt" under *.* but
  // not under *.pak.
  const Case cases[] = {
      {create, true, pak, "*.pak", L"Mon archive \u00e9", L"Mon archive \u00e9.pak"},
      {create, true, pak, "*.pak", L"a.txt", L"a.txt"},
      {create, true, pak, "*.pak", L"a.b.c", L"a.b.c"},
      {create, true, pak, "*.pak", L"fin.", L"fin."},
      {create, true, pak, "*.pak", L"x.PAK", L"x.PAK"},
      {open, false, pak, "*.pak", L"exists", L"exists.pak"},
      {open, false, pak, "*.pak", L"absent", L"absent"},
      {open, false, pak, "*.pak", L"plain", L"plain"},
      {open, false, pak, "*.pak", L"both", L"both.pak"},
      {open, false, pak, "*.pak", L"notes2", L"notes2"},
      {add, false, all, "*.*", L"plain", L"plain"},
      {add, false, all, "*.*", L"absent", L"absent"},
      {add, false, all, "*.*", L"notes2", L"notes2.txt"},
      {extract, true, all, "*.*", L"notes", L"notes.txt"},
      {extract, true, all, "*.*", L"a.b", L"a.b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*pathFromWide(c.typed));
    FileDialogRequest request = pakRequest(c.save ? kSaveFlags : kOpenFlags);
    // The request holds its title in Windows-1252, while the dialog is found by its wide caption.
    // The dereference needs a title fromWide can convert, as these four are.
    request.title = *fromWide(c.title);
    request.filterDescription = c.description;
    request.filterPattern = c.pattern;
    answerDialog(c.title, (folder / c.typed).wstring());
    const FileDialogResult result =
        c.save ? platform->getSaveFileName(request) : platform->getOpenFileName(request);
    ASSERT_EQ(result.outcome, FileDialogOutcome::Confirmed);
    EXPECT_EQ(result.path, pathFromWide((folder / c.chosen).wstring()));
  }
}

// A path of any character the system takes is given as the system names
// it (UTF-8 here).
TEST_F(FileDialogTest, APathWindows1252CannotHoldIsTakenAsTheSystemNamesIt) {
  const std::filesystem::path chosen = folder / L"\u0416\u0443\u0440\u043d\u0430\u043b.pak";
  touch(chosen);
  answerDialog(L"Ouvrir un fichier PAK", chosen.wstring());
  const FileDialogResult result = platform->getOpenFileName(pakRequest(kOpenFlags));
  EXPECT_EQ(result.outcome, FileDialogOutcome::Confirmed);
  EXPECT_EQ(result.path, pathFromWide(chosen.wstring()));
  // D0 96 is the first letter, U+0416, in UTF-8: a check that does not depend on pathFromWide.
  EXPECT_NE(result.path.find("\xD0\x96"), std::string::npos) << result.path;
}

}  // namespace
}  // namespace lundrove::platform::win32
