/*
 * Drives the started-up program on a real Qt platform and checks the work screen from outside: its
 * controls, what remains after it closes, the path box, the file list and what a screen reader is
 * told. The tests act through the shell's functions and then ask the platform or the GUI driver
 * for the outcome. StartedProgramTest gives each test a program of its own, and a test opens the
 * work screen itself when it needs one. expectedControls and controlsOf list the controls in the
 * same order, so that the two can be paired by index.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "shell/table_lines.h"
#include "shell/work_screen.h"
#include "tests/shell/window/window_test_support.h"

namespace lundrove::shell {
namespace {

using platform::Rect;
using platform::WindowHandle;

// rect holds left, top, right and bottom. An id of 0 means that the control is not looked up by
// id.
struct ControlCase {
  const char* what;
  Rect rect;
  std::uint32_t id;
  std::string text;
};

// The work screen as the user sees it: path box, list, seven buttons.
const std::vector<ControlCase>& expectedControls() {
  // The order has to match controlsOf. The buttons are 160 by 25 and start 32 apart: 28, 60, 92
  // and so on down to 220. The first caption is split after \xE9 because a hexadecimal escape
  // takes in the hex digits that follow, and the e of "er" is one.
  static const std::vector<ControlCase> cases = {
      {"path box", {7, 28, 299, 48}, 0, ""},
      // Ends above the file counter's row (337) so that the count stays visible.
      {"list", {7, 74, 299, 337}, kFileListId, ""},
      {"build",
       {312, 28, 472, 53},
       kBtnBuildPak,
       "&Cr\xE9"
       "er le fichier PAK"},
      {"add", {312, 60, 472, 85}, kBtnAddFile, "&Ajouter un fichier..."},
      {"notes", {312, 92, 472, 117}, kBtnNotes, "Notes personnelles"},
      {"delete", {312, 124, 472, 149}, kBtnDeleteFile, "&Supprimer le fichier..."},
      {"clear", {312, 156, 472, 181}, kBtnClearAll, "&Effacer tous les fichiers"},
      {"extract one", {312, 188, 472, 213}, kBtnExtractOne, "&Extraire le fichier"},
      {"extract all", {312, 220, 472, 245}, kBtnExtractAll, "&Extraire tous les fichiers"},
  };
  return cases;
}

// Returns copies of the handles, so a test can take them before a teardown and ask about the old
// windows afterwards.
std::vector<WindowHandle> controlsOf(const WorkScreen& work) {
  std::vector<WindowHandle> out{work.pathBox, work.list};
  out.insert(out.end(), work.buttons.begin(), work.buttons.end());
  return out;
}

class WorkScreenTest : public StartedProgramTest {
 protected:
  void openWorkScreen() {
    // SetUp has started the program by now; had that failed, the test body would not run.
    // Background 2 is the picture shell.intro2.
    setBackground(shell, 2);
    createWorkScreen(shell);
  }
};

TEST_F(WorkScreenTest, CreatesEveryControlInPlaceShownWithItsTextAndFocusOnBuild) {
  openWorkScreen();
  const std::vector<WindowHandle> controls = controlsOf(shell.work);
  // Stops the test on a mismatch, since the loop uses one index for both lists.
  ASSERT_EQ(controls.size(), expectedControls().size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlCase& c = expectedControls()[i];
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(platform->isWindow(controls[i]));
    EXPECT_TRUE(platform->isWindowVisible(controls[i]));
    EXPECT_EQ(driver.controlRect(controls[i]), c.rect);
    EXPECT_EQ(platform->getWindowText(controls[i]).text, c.text);
    if (c.id != 0) {
      EXPECT_EQ(platform->dialogItem(shell.mainWindow, c.id), controls[i]);
    }
  }
  EXPECT_TRUE(driver.hasFocus(shell.work.buttons[0]));
  EXPECT_EQ(platform->listCount(shell.work.list), 0);
  EXPECT_EQ(platform->image(shell.background), shell.intro2);
}

TEST_F(WorkScreenTest, TeardownLeavesOnlyTheSplashPicture) {
  // Taken while the start-up picture still shows, as the reference for the last check.
  const auto before = grabMain();
  openWorkScreen();
  // Puts a number in the counter, so that the check for cleared cells has something to prove.
  showCount(shell, 42);
  const std::vector<WindowHandle> controls = controlsOf(shell.work);

  teardownWorkScreen(shell);
  setBackground(shell, 1);
  for (const WindowHandle control : controls) {
    EXPECT_FALSE(platform->isWindow(control));
  }
  EXPECT_FALSE(shell.work.present());
  // The counter cells are not part of controlsOf and are checked apart; here it is their picture
  // that must be gone.
  for (const WindowHandle cell : shell.counterCells) {
    EXPECT_FALSE(platform->image(cell));
  }
  // Lets pending repaints happen before the grab.
  driver.processEvents(20);
  // Pixel for pixel what start-up showed: no button, list, box or digit left.
  EXPECT_EQ(grabMain().rgb, before.rgb);
}

TEST_F(WorkScreenTest, ReopeningGivesExactlyOneFreshSetOfControls) {
  openWorkScreen();
  const std::vector<WindowHandle> first = controlsOf(shell.work);
  teardownWorkScreen(shell);
  openWorkScreen();
  const std::vector<WindowHandle> second = controlsOf(shell.work);
  for (std::size_t i = 0; i < first.size(); ++i) {
    // This also demands new handle values: if a new control got an old one, the old handle would
    // count as a window again.
    EXPECT_FALSE(platform->isWindow(first[i])) << expectedControls()[i].what;
    EXPECT_TRUE(platform->isWindow(second[i])) << expectedControls()[i].what;
  }
  for (const ControlCase& c : expectedControls()) {
    if (c.id != 0) {
      EXPECT_TRUE(platform->dialogItem(shell.mainWindow, c.id)) << c.what;
    }
  }
}

TEST_F(WorkScreenTest, ASecondCreateReplacesTheControlsAndKeepsTheCount) {
  openWorkScreen();
  showCount(shell, 3);
  const std::vector<WindowHandle> first = controlsOf(shell.work);
  // There is no teardown in between, so the second create has to remove the first set itself.
  createWorkScreen(shell);
  for (const WindowHandle control : first) {
    EXPECT_FALSE(platform->isWindow(control));
  }
  for (const WindowHandle control : controlsOf(shell.work)) {
    EXPECT_TRUE(platform->isWindow(control));
  }
  // The two threes are unrelated: the first is the cell, the second the digit shown in it.
  EXPECT_EQ(platform->image(shell.counterCells[3]), shell.digits[3]);
}

// The path box takes any character the system takes (it reads back as the
// system's path), up to 259 characters however many bytes they take.
TEST_F(WorkScreenTest, PathBoxTextIsReadBackAsTypedAndRefusedPast259Characters) {
  const auto greek = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      // One omega takes two bytes in UTF-8, so greek(259) is 518 bytes long but 259 characters.
      text += "\xCE\xA9";
    }
    return text;
  };
  struct Case {
    const char* what;
    std::string typedUtf8;
    std::string expected;
    bool usable;
  };
  // The limit is tried on both sides, with one-byte and with two-byte characters; a limit counted
  // in bytes would refuse greek(259). A refused text reads back empty, not cut short, so usable is
  // what tells it from an empty box.
  const Case cases[] = {
      {"empty", "", "", true},
      {"plain path", "/tmp/a.pak", "/tmp/a.pak", true},
      {"accented", "/tmp/\xC3\xA9t\xC3\xA9.pak", "/tmp/\xC3\xA9t\xC3\xA9.pak", true},
      {"259 characters", std::string(259, 'a'), std::string(259, 'a'), true},
      {"too long", std::string(260, 'a'), "", false},
      {"Greek, outside Windows-1252", "/tmp/Dossier \xCE\xA9/q.pak", "/tmp/Dossier \xCE\xA9/q.pak",
       true},
      {"Chinese", "/tmp/\xE6\x97\xA5.pak", "/tmp/\xE6\x97\xA5.pak", true},
      {"259 Greek characters", greek(259), greek(259), true},
      {"260 Greek characters", greek(260), "", false},
  };
  openWorkScreen();
  for (const Case& c : cases) {
    // The cases share one box, so typing has to replace the text of the case before, a refused one
    // included.
    ASSERT_TRUE(driver.typeText(shell.work.pathBox, c.typedUtf8)) << c.what;
    const PathBoxText read = pathBoxText(shell);
    EXPECT_EQ(read.text, c.expected) << c.what;
    EXPECT_EQ(read.usable, c.usable) << c.what;
  }
  teardownWorkScreen(shell);
  // Without a box the answer is the same as for an empty one: no text, but usable.
  const PathBoxText none = pathBoxText(shell);
  EXPECT_TRUE(none.text.empty());
  EXPECT_TRUE(none.usable);
}

// The list shows the table as the engine left it: each loaded row's name,
// an added row's whole title, a deleted row's unused text; line 0 selected
// after each, the counter at the live rows.
TEST_F(WorkScreenTest, TheListFollowsTheTableLineForLine) {
  openWorkScreen();
  engine::EntryTable& table = shell.state->table();
  const std::string name56(56, 'n');
  for (const std::string& name : {std::string("a.txt"), std::string("\xE9t\xE9.txt"), name56}) {
    engine::PakDirEntry entry;
    std::copy(name.begin(), name.end(), entry.name.begin());
    (void)table.append(entry, engine::EntrySource::archive());
  }
  const auto lines = [this] {
    std::vector<std::string> out;
    for (int i = 0; i < platform->listCount(shell.work.list); ++i) {
      // A line that cannot be read becomes "?", which makes the comparison fail without breaking
      // off the test.
      out.push_back(platform->listText(shell.work.list, i).value_or("?"));
    }
    return out;
  };
  // Cell 3 alone is enough for the counts below ten used here.
  const auto counter = [this] { return platform->image(shell.counterCells[3]); };
  listLoadedRows(shell);
  EXPECT_EQ(lines(), (std::vector<std::string>{"a.txt", "\xE9t\xE9.txt", name56}));
  EXPECT_EQ(selectedLine(shell), 0);
  EXPECT_EQ(counter(), shell.digits[3]);

  const std::string title60(60, 't');  // stored as 56 bytes, listed whole
  engine::PakDirEntry added;
  // The table loses the last four characters, so the list can get them only from the title passed
  // to listAddedRow.
  std::copy_n(title60.begin(), engine::kNameSize, added.name.begin());
  (void)table.append(added, engine::EntrySource::file("/x/t"));
  ASSERT_TRUE(platform->listSetSelection(shell.work.list, 1));
  listAddedRow(shell, title60);
  EXPECT_EQ(lines().back(), title60);
  EXPECT_EQ(selectedLine(shell), 0);
  EXPECT_EQ(counter(), shell.digits[4]);

  // The table is changed before the list is told. The deleted row keeps its line, so four lines
  // remain for three live rows and the counter goes from 4 to 3.
  ASSERT_TRUE(table.markDeleted(1));
  ASSERT_TRUE(platform->listSetSelection(shell.work.list, 2));
  listDeletedRow(shell, 1, true);
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"a.txt", std::string(kUnusedRowText), name56, title60}));
  EXPECT_EQ(selectedLine(shell), 0);
  EXPECT_EQ(counter(), shell.digits[3]);
  // A delete that changed nothing only selects line 0.
  ASSERT_TRUE(platform->listSetSelection(shell.work.list, 3));
  listDeletedRow(shell, 2, false);
  EXPECT_EQ(lines()[2], name56);
  EXPECT_EQ(selectedLine(shell), 0);
  EXPECT_EQ(counter(), shell.digits[3]);

  table.clear();
  listEmptied(shell);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(counter(), shell.digits[0]);
  // An empty list has no line to select, which is reported as -1 and not 0.
  EXPECT_EQ(selectedLine(shell), -1);
}

TEST_F(WorkScreenTest, TheListCallsAreHarmlessWithoutAWorkScreen) {
  // One row gives the list calls something to show, although no work screen has been opened.
  engine::PakDirEntry entry;
  (void)shell.state->table().append(entry, engine::EntrySource::archive());
  listLoadedRows(shell);
  listAddedRow(shell, "a.txt");
  listDeletedRow(shell, 0, true);
  listEmptied(shell);
  EXPECT_EQ(selectedLine(shell), -1);
  // Closing a screen that was never opened has to work too.
  teardownWorkScreen(shell);
  EXPECT_FALSE(shell.work.present());
}

TEST_F(WorkScreenTest, AScreenReaderFindsTheCaptionsTheBackgroundDraws) {
  openWorkScreen();
  showCount(shell, 42);
  struct Case {
    const char* what;
    WindowHandle control;
    std::string role;
    std::string name;
    std::string value;
  };
  // Built after opening, when the handles exist. An empty value is not checked in the loop.
  const Case cases[] = {
      {"path box", shell.work.pathBox, "EditableText", "Fichier Pak", ""},
      {"file list", shell.work.list, "List", "Fichiers du Pak", ""},
      {"file counter", shell.counterCells[3], "Graphic", "Nombre de fichiers dans le Pak", "42"},
  };
  // With text in the box, its name must still be the caption and not the contents.
  ASSERT_TRUE(platform->setWindowText(shell.work.pathBox, "/tmp/a.pak"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::qt::AccessibleInfo read = driver.accessibleOf(c.control);
    EXPECT_EQ(read.role, c.role);
    EXPECT_EQ(read.name, c.name);
    if (!c.value.empty()) {
      EXPECT_EQ(read.value, c.value);
    }
  }
  // The count follows the table, and goes with the archive. Regression: a
  // screen reader found a picture with no value; the number is the value of
  // the counter's value interface.
  for (const int count : {42, 7, 8000, 0}) {
    // 0 is a real count and has to read as "0", not as an empty value.
    showCount(shell, count);
    const platform::qt::AccessibleInfo read = driver.accessibleOf(shell.counterCells[3]);
    EXPECT_EQ(read.value, std::to_string(count));
    EXPECT_EQ(read.currentValue, static_cast<double>(count)) << count;
  }
  // The path box and the list have no number.
  EXPECT_FALSE(driver.accessibleOf(shell.work.list).currentValue);
  teardownWorkScreen(shell);
  // Once the screen is closed there is no count at all, which differs from a count of 0: the text
  // is empty and the number is absent.
  EXPECT_EQ(driver.accessibleOf(shell.counterCells[3]).value, "");
  EXPECT_FALSE(driver.accessibleOf(shell.counterCells[3]).currentValue);
}

}  // namespace
}  // namespace lundrove::shell
