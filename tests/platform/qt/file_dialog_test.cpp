// The open and save dialogs: results, titles, current folder, flags, and
// paths the program's character set cannot hold.
#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "system/win1252.h"
#include "tests/platform/qt/qt_test_support.h"

namespace lundrove::platform::qt {
namespace {

// Drives the open and save dialogs through the platform and checks both the result handed back and
// what the dialog displayed. Both calls return only when the dialog has closed, so a test first
// queues the typed path or a cancel, plus the answer to any message box raised on the way, and
// then makes the call. Afterwards it reads the result, the process's current folder and the
// driver's record of dialogs and boxes. Files are made in the fixture's temporary folder, because
// overwrite prompts and added extensions depend on which names exist.
class FileDialogTest : public QtPlatformTest {
 protected:
  static FileDialogRequest archiveRequest(std::uint32_t flags) {
    FileDialogRequest request;
    // The title is in Windows-1252. The literal is split because a hex escape swallows every hex
    // digit that follows it: unsplit, the next "e" would be read as part of the number.
    request.title =
        "Cr\xE9"
        "er un nouveau fichier PAK";
    request.filterDescription = "Fichier PAK (*.pak)";
    request.filterPattern = "*.pak";
    // Differs from the filter's "pak", so a result shows which of the two supplied the extension:
    // "notes" is saved as notes.pak under "*.pak" and as notes.txt under "*.*".
    request.defaultExtension = "txt";
    request.flags = flags;
    request.wantTitle = true;
    return request;
  }
  void touch(const std::filesystem::path& path) { std::ofstream(path) << "PACK"; }

  // OFN_FILEMUSTEXIST is absent, so an open dialog may confirm a name that no file has; only the
  // folder has to exist.
  static constexpr std::uint32_t kOpenFlags =
      OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;                       // 0x80804
  // The extra flag is what raises the box for an existing name: saving old.pak with kOpenFlags
  // alone is confirmed without one.
  static constexpr std::uint32_t kSaveFlags = kOpenFlags | OFN_OVERWRITEPROMPT;  // 0x80806
};

TEST_F(FileDialogTest, AConfirmedDialogGivesPathTitleAndCurrentFolder) {
  const WindowHandle main = makeWindow();
  std::filesystem::create_directory(folder / "jeux");
  touch(folder / "jeux" / "base.pak");
  FileDialogRequest request = archiveRequest(kOpenFlags);
  request.owner = main;
  driver.answerNextFileDialog((folder / "jeux" / "base.pak").string());
  // Confirming also moves the process's current folder to that of the chosen file, here "jeux".
  const FileDialogResult result = platform->getOpenFileName(request);
  ASSERT_EQ(result.outcome, FileDialogOutcome::Confirmed);
  EXPECT_EQ(result.path, (folder / "jeux" / "base.pak").string());
  EXPECT_EQ(result.title, "base.pak");
  EXPECT_EQ(std::filesystem::current_path(), folder / "jeux");

  ASSERT_EQ(driver.fileDialogsSeen().size(), 1u);
  const FileDialogInfo& shown = driver.fileDialogsSeen()[0];
  // The driver reports the title as decoded text, so the single byte E9 must have been converted
  // on its way to Qt.
  EXPECT_EQ(shown.title, "Cr\u00e9er un nouveau fichier PAK");
  EXPECT_FALSE(shown.save);
  EXPECT_FALSE(shown.fileMustExist);
  EXPECT_EQ(shown.defaultSuffix, "");  // an opened name gets one only when that file exists
  ASSERT_EQ(shown.nameFilters.size(), 1u);
  // The pattern is appended to a description that already ends with it, hence the doubled
  // "(*.pak)".
  EXPECT_EQ(shown.nameFilters[0], "Fichier PAK (*.pak) (*.pak)");
}

TEST_F(FileDialogTest, ResultsFollowTheFlagsAndTheTypedName) {
  touch(folder / "old.pak");
  struct Case {
    const char* label;
    bool save;
    std::uint32_t flags;
    std::string typed;
    std::string boxAnswer;  // empty: no box expected
    FileDialogOutcome outcome;
    std::string path;  // relative to the folder
  };
  // In the "too long" case the temporary folder's own name has 18 characters, so with a slash and
  // the 244-character file name the path has at least 263, over the 259 allowed. The file name by
  // itself stays below the usual 255 bytes for one name, so it is the whole path that gets
  // refused.
  const Case cases[] = {
      {"open accepts a new name", false, kOpenFlags, "new.pak", "", FileDialogOutcome::Confirmed,
       "new.pak"},
      {"the filter's extension added", true, kSaveFlags, "notes", "", FileDialogOutcome::Confirmed,
       "notes.pak"},
      {"extension kept", true, kSaveFlags, "x.pak", "", FileDialogOutcome::Confirmed, "x.pak"},
      {"overwrite confirmed", true, kSaveFlags, "old.pak", "&Oui", FileDialogOutcome::Confirmed,
       "old.pak"},
      {"no prompt without the flag", true, kOpenFlags, "old.pak", "", FileDialogOutcome::Confirmed,
       "old.pak"},
      {"outside Windows-1252", true, kSaveFlags, "\u0416.pak", "", FileDialogOutcome::Confirmed,
       "\u0416.pak"},
      {"too long", true, kSaveFlags, std::string(240, 'n') + ".pak", "", FileDialogOutcome::Refused,
       ""},
  };
  for (const Case& c : cases) {
    std::filesystem::current_path(folder);
    if (!c.boxAnswer.empty())
      driver.answerNextBox(c.boxAnswer);
    driver.answerNextFileDialog((folder / c.typed).string());
    const FileDialogRequest request = archiveRequest(c.flags);
    const FileDialogResult result =
        c.save ? platform->getSaveFileName(request) : platform->getOpenFileName(request);
    EXPECT_EQ(result.outcome, c.outcome) << c.label;
    EXPECT_EQ(result.path, c.path.empty() ? "" : (folder / c.path).string()) << c.label;
    // A leftover answer would mean that an expected box never opened, and it would then be taken
    // by a later case.
    EXPECT_EQ(driver.pendingAnswers(), 0u) << c.label;
  }
}

// The names typed into the four dialogs come back as the Windows build's
// system dialogs give them (the same table is in the Win32 backend's tests).
// Regression: "Mon archive \u00e9" became "Mon archive \u00e9.txt" here and
// "Mon archive \u00e9.pak" on Windows.
TEST_F(FileDialogTest, ATypedNameGetsTheExtensionTheSystemsDialogGivesIt) {
  // Which of these exist decides the open cases. With "both" and "both.pak" present, typing "both"
  // gives both.pak, so the filter's extension is tried before the exact name. Typing "notes2"
  // under "*.pak" leaves it unchanged: there is no notes2.pak, and the existing notes2.txt does
  // not count.
  for (const char* name : {"exists.pak", "plain", "notes2.txt", "both", "both.pak"}) {
    touch(folder / name);
  }
  struct Case {
    bool save;
    const char* pattern;  // the filter
    std::string typed;
    std::string chosen;
  };
  // None of the names the save cases end up with exists beforehand, so kSaveFlags raises no
  // overwrite box and no box answer is queued. A case that saves over one of the files above would
  // need one.
  const Case cases[] = {
      // create: the filter's extension, unless the name has one
      {true, "*.pak", "Mon archive \u00e9", "Mon archive \u00e9.pak"},
      {true, "*.pak", "a.txt", "a.txt"},
      {true, "*.pak", "a.b.c", "a.b.c"},
      {true, "*.pak", "fin.", "fin."},
      {true, "*.pak", "x.PAK", "x.PAK"},
      // open: the file with the filter's extension, when it exists
      {false, "*.pak", "exists", "exists.pak"},
      {false, "*.pak", "absent", "absent"},
      {false, "*.pak", "plain", "plain"},
      {false, "*.pak", "both", "both.pak"},
      {false, "*.pak", "notes2", "notes2"},
      // add: under "*.*", the default "txt", when that file exists
      {false, "*.*", "plain", "plain"},
      {false, "*.*", "absent", "absent"},
      {false, "*.*", "notes2", "notes2.txt"},
      // extract one: under "*.*", the default "txt"
      {true, "*.*", "notes", "notes.txt"},
      {true, "*.*", "a.b", "a.b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FileDialogRequest request = archiveRequest(c.save ? kSaveFlags : kOpenFlags);
    request.filterPattern = c.pattern;
    driver.answerNextFileDialog((folder / c.typed).string());
    const FileDialogResult result =
        c.save ? platform->getSaveFileName(request) : platform->getOpenFileName(request);
    ASSERT_EQ(result.outcome, FileDialogOutcome::Confirmed);
    EXPECT_EQ(result.path, (folder / c.chosen).string());
  }
}

TEST_F(FileDialogTest, ARefusedOrCancelledDialogLeavesTheCurrentFolder) {
  std::filesystem::create_directory(folder / "sub");
  std::filesystem::current_path(folder);
  // Longer than 259 characters, each part a name the file system takes.
  const std::filesystem::path deep = folder / "sub" / std::string(150, 'd');
  // The folders must exist, otherwise the missing path would be reported in a box and the length
  // would not be what is tested. The last two parts, 150 and 154 characters with a slash between
  // them, already make 305.
  std::filesystem::create_directories(deep);
  driver.answerNextFileDialog((deep / (std::string(150, 'n') + ".pak")).string());
  EXPECT_EQ(platform->getSaveFileName(archiveRequest(kSaveFlags)).outcome,
            FileDialogOutcome::Refused);
  EXPECT_EQ(std::filesystem::current_path(), folder);

  driver.cancelNextFileDialog();
  const FileDialogResult cancelled = platform->getOpenFileName(archiveRequest(kOpenFlags));
  EXPECT_EQ(cancelled.outcome, FileDialogOutcome::Cancelled);
  EXPECT_TRUE(cancelled.path.empty());
  EXPECT_EQ(std::filesystem::current_path(), folder);
}

// One call uses up both queued dialog actions: the name is entered, "Non" leads back to the
// dialog, and the cancel then ends it. The order of the two actions matters, and the outcome is
// that of the second.
TEST_F(FileDialogTest, AnOverwriteRefusedKeepsTheDialogOpen) {
  touch(folder / "old.pak");
  driver.answerNextBox("&Non");
  driver.answerNextFileDialog((folder / "old.pak").string());
  driver.cancelNextFileDialog();  // the same dialog, still open
  EXPECT_EQ(platform->getSaveFileName(archiveRequest(kSaveFlags)).outcome,
            FileDialogOutcome::Cancelled);
  EXPECT_EQ(driver.boxesSeen().size(), 1u);
}

// OFN_PATHMUSTEXIST makes the dialog report the missing folder in a box and stay open. The outcome
// is therefore Cancelled, from the cancel queued second, and not Refused as for a path that is too
// long.
TEST_F(FileDialogTest, AMissingFolderIsRefusedInsideTheDialog) {
  driver.answerNextBox("OK");
  driver.answerNextFileDialog((folder / "absent" / "x.pak").string());
  driver.cancelNextFileDialog();
  EXPECT_EQ(platform->getSaveFileName(archiveRequest(kSaveFlags)).outcome,
            FileDialogOutcome::Cancelled);
  ASSERT_EQ(driver.boxesSeen().size(), 1u);
  EXPECT_NE(driver.boxesSeen()[0].text.find("chemin"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
}

TEST_F(FileDialogTest, TheDialogsSpeakFrench) {
  struct Case {
    bool save;
    const char* accept;
  };
  for (const Case c : {Case{false, "Ouvrir"}, Case{true, "Enregistrer"}}) {
    driver.cancelNextFileDialog();
    const FileDialogRequest request = archiveRequest(kSaveFlags);
    (void)(c.save ? platform->getSaveFileName(request) : platform->getOpenFileName(request));
    // The record grows with each dialog, so back() below is the one just shown.
    ASSERT_FALSE(driver.fileDialogsSeen().empty());
    std::vector<std::string> plain;
    // Taken by value, so removing the mnemonic marks leaves the driver's record as it was.
    for (std::string text : driver.fileDialogsSeen().back().buttons) {
      std::erase(text, '&');
      plain.push_back(text);
    }
    EXPECT_NE(std::find(plain.begin(), plain.end(), c.accept), plain.end()) << c.accept;
    EXPECT_NE(std::find(plain.begin(), plain.end(), "Annuler"), plain.end()) << c.accept;
  }
}

// As a wildcard, "*.*" asks for a dot in the name, which README lacks, so the filter shown by Qt
// must be a plain "*".
TEST_F(FileDialogTest, AllFilesPatternMatchesNamesWithoutExtension) {
  FileDialogRequest request = archiveRequest(kOpenFlags);
  request.filterDescription = "Tous types de Fichiers (*.*)";
  request.filterPattern = "*.*";
  request.wantTitle = false;
  driver.answerNextFileDialog((folder / "README").string());
  touch(folder / "README");
  const FileDialogResult result = platform->getOpenFileName(request);
  EXPECT_EQ(result.outcome, FileDialogOutcome::Confirmed);
  EXPECT_TRUE(result.title.empty());  // no title asked
  ASSERT_EQ(driver.fileDialogsSeen().size(), 1u);
  EXPECT_EQ(driver.fileDialogsSeen()[0].nameFilters[0], "Tous types de Fichiers (*.*) (*)");
}

TEST_F(FileDialogTest, TheFileListShowsSizesAndDatesInFrenchWhateverTheMachinesLocale) {
  // The tests run under LANG=C.UTF-8: a machine that is not set to French.
  const char* locale = std::getenv("LC_ALL");
  // The locale is a precondition: run without it, the test fails here instead of passing merely
  // because the machine is set to French.
  ASSERT_NE(locale, nullptr);
  ASSERT_STREQ(locale, "C.UTF-8");
  // Twelve bytes, the size expected in the list below.
  std::ofstream(folder / "douze.pak") << "PACK and 8 b";
  std::filesystem::create_directory(folder / "maps");
  // 20 December 2026, 10:30 local time.
  std::tm when{};
  // std::tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 20;
  when.tm_hour = 10;
  when.tm_min = 30;
  // A negative value lets mktime work out whether daylight saving applies, so the stamp means
  // 10:30 on the local clock in any time zone.
  when.tm_isdst = -1;
  const std::time_t stamp = std::mktime(&when);
  const timeval times[2] = {{stamp, 0}, {stamp, 0}};
  ASSERT_EQ(utimes((folder / "douze.pak").c_str(), times), 0);
  // The request names no starting folder; the dialog lists the current one.
  std::filesystem::current_path(folder);

  std::vector<std::string> file;
  std::vector<std::string> subfolder;
  // The callback copies the lines while the dialog is open, before the cancel closes it.
  driver.cancelNextFileDialog([&] {
    file = driver.fileDialogLine("douze.pak");
    subfolder = driver.fileDialogLine("maps");
  });
  FileDialogRequest request = archiveRequest(kOpenFlags);
  request.filterPattern = "*.*";
  (void)platform->getOpenFileName(request);
  // Name, size, type, date, as a screen reader reads the lines.
  ASSERT_EQ(file.size(), 4u);
  EXPECT_EQ(file[1], "12 octets");
  EXPECT_EQ(file[3], "20/12/2026 10:30");
  ASSERT_EQ(subfolder.size(), 4u);
  EXPECT_EQ(subfolder[2], "Dossier");
}

}  // namespace
}  // namespace lundrove::platform::qt
