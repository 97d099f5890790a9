/*
 * Runs the shell on a recording platform and compares the calls it made with a list written out by
 * hand. Each expected list is built from the handles the shell or the progress window stored, so
 * the action runs first, or at least has made its windows, before its list can be written. Lists
 * are compared whole and in order, so an extra, lost or swapped call fails the test. Tests of
 * later stages go through startQuietly() or clear the recorder themselves, which keeps earlier
 * calls out of the comparison. Queries such as the screen size do not appear in the lists; a
 * separate count of operations covers them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/progress_window.h"
#include "engine/progress_reporter.h"
#include "platform/qt/qt_platform.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/table_lines.h"
#include "shell/work_screen.h"
#include "tests/shell/window/recording_platform.h"

// The exact calls the shell makes to the platform layer, in order: which
// class each window is made of, with which styles, place and parent, and
// when it is shown, painted, given a picture or a text, and destroyed.

namespace lundrove::shell {
namespace {

using platform::BitmapHandle;
using platform::PlatformCall;
using platform::RecordedParams;
using platform::RecordingPlatform;
using platform::WindowHandle;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
namespace calls = platform::calls;

using platform::BLACK_BRUSH;
using platform::CS_DBLCLKS;
using platform::ES_AUTOHSCROLL;
using platform::IDC_ARROW;
using platform::LTGRAY_BRUSH;
using platform::SS_BITMAP;
using platform::SW_HIDE;
using platform::SW_SHOWNORMAL;
using platform::WS_CAPTION;
using platform::WS_CHILD;
using platform::WS_EX_CLIENTEDGE;
using platform::WS_MINIMIZEBOX;
using platform::WS_SYSMENU;
using platform::WS_VISIBLE;
using platform::WS_VSCROLL;

// Shared by the background and the four counter cells, which are all picture controls.
constexpr std::uint32_t kPictureStyle = WS_CHILD | WS_VISIBLE | SS_BITMAP;

class PlatformCallsTest : public ::testing::Test {
 protected:
  // Starts the program and forgets the start-up calls.
  void startQuietly() {
    // ASSERT_TRUE returns from the function it stands in, which is why this helper must return
    // void.
    ASSERT_TRUE(startUp(shell));
    recorder.clear();
  }

  // The recorder must be declared before the shell: members are built in this order and destroyed
  // in reverse, so the platform is there for the shell's whole life.
  RecordingPlatform recorder;
  Shell shell{recorder};
};

// --- Start-up ---

TEST_F(PlatformCallsTest, StartUpMakesEverythingInOrderAndEndsOnTheSplash) {
  ASSERT_TRUE(startUp(shell));
  // Needed for the centred place of the main window. On a screen of 1920 by 1080 it would be (1920
  // - 486) / 2 = 717 across and (1080 - 400) / 2 = 340 down.
  const platform::Size screen = recorder.screenSize();

  std::vector<PlatformCall> expected = {
      calls::loadIcon(500, shell.icon),
      calls::registerClass(
          {"LUNDROVE", CS_DBLCLKS, /*hasProcedure=*/true, shell.icon, IDC_ARROW, BLACK_BRUSH}),
      // Ignores every message: no procedure at all.
      calls::registerClass(
          {"PACKPROGRESS", CS_DBLCLKS, /*hasProcedure=*/false, {}, IDC_ARROW, LTGRAY_BRUSH}),
      calls::createWindow({0,
                           "LUNDROVE",
                           "Lundrove Version 1.0",
                           WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX,
                           (screen.width - 486) / 2,
                           (screen.height - 400) / 2,
                           486,
                           400,
                           {},
                           0},
                          shell.mainWindow),
      calls::loadMenu(501, shell.menu),
      calls::setMenu(shell.mainWindow, shell.menu),
      calls::loadAccelerators(501, shell.keys),
      calls::setAccelerators(shell.mainWindow, shell.keys),
      calls::acceptDroppedFiles(shell.mainWindow, true),
      calls::loadBitmap("INTRO", shell.intro),
      calls::loadBitmap("INTRO2", shell.intro2),
  };
  // The index is the digit itself: "C7" must land in digits[7], which the counter tests rely on
  // when they look a picture up by its figure.
  for (std::size_t digit = 0; digit < shell.digits.size(); ++digit) {
    expected.push_back(calls::loadBitmap("C" + std::to_string(digit), shell.digits[digit]));
  }
  expected.push_back(calls::createWindow(
      {0, "STATIC", "", kPictureStyle, 0, 0, 480, 360, shell.mainWindow, 0}, shell.background));
  expected.push_back(calls::showWindow(shell.background, SW_SHOWNORMAL));
  // Each counter cell is shown right after it is made, thousands first.
  const std::array<int, 4> cellX{222, 230, 238, 246};
  for (std::size_t cell = 0; cell < cellX.size(); ++cell) {
    expected.push_back(calls::createWindow(
        {0, "STATIC", "", kPictureStyle, cellX[cell], 337, 6, 10, shell.mainWindow, 0},
        shell.counterCells[cell]));
    expected.push_back(calls::showWindow(shell.counterCells[cell], SW_SHOWNORMAL));
  }
  // The main window is shown after its children are made and shown, and the splash picture is set
  // last of all.
  expected.push_back(calls::showWindow(shell.mainWindow, SW_SHOWNORMAL));
  expected.push_back(calls::setImage(shell.background, shell.intro));

  EXPECT_THAT(recorder.recorded(), ElementsAreArray(expected));

  // The handles the table names are real and distinct, so the table cannot
  // match a start-up that stored the same handle twice.
  const std::vector<std::uint32_t> windows{
      shell.mainWindow.value,      shell.background.value,      shell.counterCells[0].value,
      shell.counterCells[1].value, shell.counterCells[2].value, shell.counterCells[3].value};
  // Starting j after i compares each pair once, 15 pairs for the six windows. Zero is ruled out
  // separately, since a single zero handle would still be distinct from the others.
  for (std::size_t i = 0; i < windows.size(); ++i) {
    EXPECT_NE(windows[i], 0u) << "window " << i;
    for (std::size_t j = i + 1; j < windows.size(); ++j) {
      EXPECT_NE(windows[i], windows[j]) << "windows " << i << " and " << j;
    }
  }
  std::vector<std::uint32_t> pictures{shell.intro.value, shell.intro2.value};
  for (const BitmapHandle digit : shell.digits) {
    pictures.push_back(digit.value);
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_NE(pictures[i], 0u) << "picture " << i;
    for (std::size_t j = i + 1; j < pictures.size(); ++j) {
      EXPECT_NE(pictures[i], pictures[j]) << "pictures " << i << " and " << j;
    }
  }
}

// A plain TEST, because the fixture's recorder would come with the program's resources, and this
// case needs a platform made with none.
TEST(StartUpCalls, WithoutTheProgramsResourcesStopsBeforeMakingAnyWindow) {
  // Qt keeps referring to argc and argv for as long as the application object lives, so they are
  // static rather than locals that end with the test.
  static int argc = 1;
  static char name[] = "window_tests";
  static char* argv[] = {name, nullptr};
  RecordingPlatform recorder(platform::qt::createQtPlatformWithResources(argc, argv, {}));
  Shell shell(recorder);
  EXPECT_FALSE(startUp(shell));
  // The failed load is itself recorded, with an empty handle. As the only entry it shows that
  // start-up gave up before registering a window class.
  EXPECT_THAT(recorder.recorded(), ElementsAreArray({calls::loadIcon(500, {})}));
}

TEST_F(PlatformCallsTest, SetBackgroundSetsOnePictureOrNothing) {
  startQuietly();
  struct Case {
    int which;
    // A pointer to member names the picture without reading it, so the handle is taken from the
    // shell at the moment of comparison. An empty optional means that no call is expected.
    std::optional<BitmapHandle Shell::*> picture;
  };
  // 0, 3 and -1 stand for values that select no picture. The closing 2 shows that a valid value
  // still works after them.
  const Case cases[] = {
      {1, &Shell::intro}, {2, &Shell::intro2}, {0, std::nullopt},
      {3, std::nullopt},  {-1, std::nullopt},  {2, &Shell::intro2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("setBackground(" + std::to_string(c.which) + ")");
    recorder.clear();
    setBackground(shell, c.which);
    if (c.picture) {
      EXPECT_THAT(recorder.recorded(),
                  ElementsAreArray({calls::setImage(shell.background, shell.*(*c.picture))}));
    } else {
      EXPECT_THAT(recorder.recorded(), IsEmpty());
    }
  }
}

// --- Work screen ---

struct ControlCall {
  // Used in failure messages only, to name the control behind an index.
  const char* what;
  RecordedParams params;  // parent filled in by the test
};

// The controls in the order they are made; the list is 263 high so that it
// ends above the file-count row.
const std::vector<ControlCall>& workScreenControls() {
  constexpr std::uint32_t kButton = WS_CHILD | WS_VISIBLE;
  // Built on the first call and kept until the program ends, so returning a reference is sound.
  // The list starts at 74 and ends at 74 + 263 = 337, the row where the counter cells begin. The
  // buttons step by 32 pixels and are 25 high, which leaves 7 between them.
  static const std::vector<ControlCall> controls = {
      {"path box",
       {WS_EX_CLIENTEDGE,
        "EDIT",
        "",
        WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
        7,
        28,
        292,
        20,
        {},
        0}},
      {"list",
       {WS_EX_CLIENTEDGE,
        "LISTBOX",
        "",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL,
        7,
        74,
        292,
        263,
        {},
        kFileListId}},
      {"build",
       {0,
        "BUTTON",
        "&Cr\xE9"
        "er le fichier PAK",
        kButton,
        312,
        28,
        160,
        25,
        {},
        kBtnBuildPak}},
      {"add", {0, "BUTTON", "&Ajouter un fichier...", kButton, 312, 60, 160, 25, {}, kBtnAddFile}},
      {"notes", {0, "BUTTON", "Notes personnelles", kButton, 312, 92, 160, 25, {}, kBtnNotes}},
      {"delete",
       {0, "BUTTON", "&Supprimer le fichier...", kButton, 312, 124, 160, 25, {}, kBtnDeleteFile}},
      {"clear",
       {0, "BUTTON", "&Effacer tous les fichiers", kButton, 312, 156, 160, 25, {}, kBtnClearAll}},
      {"extract one",
       {0, "BUTTON", "&Extraire le fichier", kButton, 312, 188, 160, 25, {}, kBtnExtractOne}},
      {"extract all",
       {0,
        "BUTTON",
        "&Extraire tous les fichiers",
        kButton,
        312,
        220,
        160,
        25,
        {},
        kBtnExtractAll}},
  };
  return controls;
}

// The order must match workScreenControls(): path box, list, then the buttons. The tests pair the
// two by index, so a new control has to go into the same position in both.
std::vector<WindowHandle> controlsOf(const WorkScreen& work) {
  std::vector<WindowHandle> out{work.pathBox, work.list};
  out.insert(out.end(), work.buttons.begin(), work.buttons.end());
  return out;
}

TEST_F(PlatformCallsTest, CreateWorkScreenMakesEachControlShownWithTheFontThenFocusesBuild) {
  startQuietly();
  createWorkScreen(shell);
  const std::vector<WindowHandle> made = controlsOf(shell.work);
  // Checked with ASSERT because the loops below index the table with positions from made.
  ASSERT_EQ(made.size(), workScreenControls().size());

  std::vector<PlatformCall> expected;
  for (std::size_t i = 0; i < made.size(); ++i) {
    // A copy, so that filling in the parent leaves the shared static table untouched for other
    // tests.
    RecordedParams params = workScreenControls()[i].params;
    params.parent = shell.mainWindow;
    expected.push_back(calls::createWindow(params, made[i]));
    expected.push_back(calls::showWindow(made[i], SW_SHOWNORMAL));
    expected.push_back(calls::setDefaultGuiFont(made[i]));
  }
  // Focus goes to the first button once, after the last control is finished, not while the
  // controls are being made.
  expected.push_back(calls::setFocus(shell.work.buttons[0]));
  EXPECT_THAT(recorder.recorded(), ElementsAreArray(expected));
  for (std::size_t i = 0; i < made.size(); ++i) {
    EXPECT_TRUE(recorder.isWindow(made[i])) << workScreenControls()[i].what;
  }
}

TEST_F(PlatformCallsTest, TeardownHidesAllThenDestroysAllThenBlanksTheCounter) {
  startQuietly();
  createWorkScreen(shell);
  // Four digits fill all the cells, so the blanking at the end has a picture to take from each.
  showCount(shell, 1234);
  // Copied before the teardown, since the work screen no longer counts as present afterwards and
  // the expected calls still need its handles.
  const std::vector<WindowHandle> made = controlsOf(shell.work);
  recorder.clear();

  teardownWorkScreen(shell);

  std::vector<PlatformCall> expected;
  for (const WindowHandle control : made) {
    expected.push_back(calls::showWindow(control, SW_HIDE));
  }
  // Each destroy finds its control still alive: none went with another.
  for (const WindowHandle control : made) {
    expected.push_back(calls::destroyWindow(control));
  }
  // The counter cells are emptied but not destroyed: they were made at start-up, not with the work
  // screen.
  for (const WindowHandle cell : shell.counterCells) {
    expected.push_back(calls::setImage(cell, {}));
  }
  EXPECT_THAT(recorder.recorded(), ElementsAreArray(expected));
  EXPECT_FALSE(shell.work.present());
}

TEST_F(PlatformCallsTest, ReopeningMakesTheSameCallsOnFreshControls) {
  startQuietly();
  createWorkScreen(shell);
  // A copy, because the recorder is cleared before the second opening.
  const std::vector<PlatformCall> first = recorder.recorded();
  const std::vector<WindowHandle> firstControls = controlsOf(shell.work);
  teardownWorkScreen(shell);
  recorder.clear();

  createWorkScreen(shell);
  const std::vector<WindowHandle> secondControls = controlsOf(shell.work);
  ASSERT_EQ(recorder.recorded().size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    // Same calls, with the new handles in place of the old ones.
    PlatformCall call = first[i];
    // Just the call's own window is translated. The parent inside the parameters is the main
    // window, which stays the same across both openings.
    for (std::size_t c = 0; c < firstControls.size(); ++c) {
      if (call.window == firstControls[c]) {
        call.window = secondControls[c];
      }
    }
    EXPECT_EQ(recorder.recorded()[i], call) << "call " << i;
  }
  for (std::size_t c = 0; c < firstControls.size(); ++c) {
    EXPECT_NE(firstControls[c], secondControls[c]) << workScreenControls()[c].what;
  }
}

// --- File counter ---

TEST_F(PlatformCallsTest, ShowCountChangesEachCellOnceThousandsFirst) {
  startQuietly();
  struct Case {
    int value;
    std::array<int, 4> glyphs;  // thousands first; -1 is a blank cell
  };
  // In sequence on the same cells: a cell that keeps its glyph is still set
  // again, and one whose digit goes blank is emptied.
  const Case cases[] = {
      {0, {-1, -1, -1, 0}}, {7, {-1, -1, -1, 7}}, {40, {-1, -1, 4, 0}}, {105, {-1, 1, 0, 5}},
      {1000, {1, 0, 0, 0}}, {999, {-1, 9, 9, 9}}, {1001, {1, 0, 0, 1}}, {8000, {8, 0, 0, 0}},
      {10, {-1, -1, 1, 0}}, {100, {-1, 1, 0, 0}}, {9999, {9, 9, 9, 9}}, {0, {-1, -1, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("showCount(" + std::to_string(c.value) + ")");
    recorder.clear();
    showCount(shell, c.value);
    std::vector<PlatformCall> expected;
    // Four calls are expected for each count, blank cells included. For 40 they are two empty
    // handles, then digits[4] and digits[0].
    for (std::size_t cell = 0; cell < c.glyphs.size(); ++cell) {
      const int glyph = c.glyphs[cell];
      const BitmapHandle picture =
          glyph < 0 ? BitmapHandle{} : shell.digits[static_cast<std::size_t>(glyph)];
      expected.push_back(calls::setImage(shell.counterCells[cell], picture));
    }
    EXPECT_THAT(recorder.recorded(), ElementsAreArray(expected));
  }
}

// --- Progress window ---

// The 42-character line: written field, then total field, 10 characters each.
std::string line(const std::string& written, const std::string& total) {
  // Right-aligns the figure: "345" gets seven spaces in front. It takes at most 10 digits, as the
  // unsigned subtraction would wrap beyond that; the largest 32-bit number, 4294967295, just fits.
  const auto field = [](const std::string& digits) {
    return std::string(10 - digits.size(), ' ') + digits;
  };
  // The literal is split after \xE9 because the "c" that follows is a hexadecimal digit and would
  // be read as part of the escape. The length is 15 for the caption, 10, 7 for the middle and 10,
  // which makes 42.
  return "Blocks \xE9"
         "crits: " +
         field(written) + "  sur  " + field(total);
}

class ProgressCallsTest : public PlatformCallsTest {
 protected:
  void SetUp() override {
    startQuietly();
    // Made here rather than as a plain member, because the main window has no handle until
    // start-up has run.
    reporter.emplace(recorder, shell.progressText, shell.mainWindow);
  }

  // One refresh as the platform sees it: the new text, then a repaint of the main window before
  // the progress window. It reads the reporter's current handles, so it has to be called while the
  // window is open.
  [[nodiscard]] std::vector<PlatformCall> lineShown(const std::string& text) const {
    return {calls::setWindowText(reporter->label(), text), calls::updateWindow(shell.mainWindow),
            calls::updateWindow(reporter->window())};
  }

  // As a member of the derived fixture it is destroyed before the shell and the recorder it was
  // given.
  std::optional<display::ProgressWindow> reporter;
};

TEST_F(ProgressCallsTest, AZeroByteOperationOpensShowsTheTotalPausesAndCloses) {
  // Read before the window opens, to place it: 93 = (486 - 300) / 2 and 165 = (400 - 70) / 2
  // centre it over the main window.
  const std::optional<platform::Rect> main = recorder.getWindowRect(shell.mainWindow);
  ASSERT_TRUE(main.has_value());

  reporter->begin(0);
  // Both handles are taken before end(), which destroys the windows they name.
  const WindowHandle window = reporter->window();
  const WindowHandle label = reporter->label();
  reporter->end();

  const std::vector<PlatformCall> expected = {
      // A tool window owned by the main window, captioned, no close box.
      calls::createWindow(
          {platform::WS_EX_TOOLWINDOW, "PACKPROGRESS", "Lundrove Version 1.0",
           WS_VISIBLE | WS_CAPTION, main->left + 93, main->top + 165, 300, 70, shell.mainWindow, 0},
          window),
      // 254 wide: the longest line fits whole in this platform's font.
      calls::createWindow({0, "STATIC", "", WS_CHILD | WS_VISIBLE, 40, 15, 254, 13, window, 0},
                          label),
      calls::showWindow(label, SW_SHOWNORMAL),
      calls::setDefaultGuiFont(label),
      calls::updateWindow(shell.mainWindow),
      calls::updateWindow(window),
      // The total.
      calls::setWindowText(label, line("0", "0")),
      calls::updateWindow(shell.mainWindow),
      calls::updateWindow(window),
      // The end writes nothing: a pause, then the label, then the window.
      calls::sleep(500),
      calls::destroyWindow(label),
      calls::destroyWindow(window),
  };
  EXPECT_THAT(recorder.recorded(), ElementsAreArray(expected));
  EXPECT_NE(window, label);
}

TEST_F(ProgressCallsTest, OnlyTheTotalAndRefreshesTouchTheWindow) {
  struct Stage {
    const char* what;
    std::uint32_t from;  // the stage calls advanceTo(v) for v = from .. to
    std::uint32_t to;
    std::optional<std::string> shown;  // the line shown, or no call at all
  };
  // The written field starts at 12345 % 2000 = 345 and gains 2000 for each multiple of 2000
  // passed. Going from 3999 to 5999 passes 4000 and gives 4345. Going on to 12344 passes 6000,
  // 8000, 10000 and 12000, giving 4345 + 8000 = 12345, yet shows a single line. The stages
  // continue one operation, so their order matters.
  const Stage stages[] = {
      {"bytes one by one before the first refresh", 1, 1999, std::nullopt},
      {"the 2000th byte", 2000, 2000, line("2345", "12345")},
      {"bytes one by one before the second refresh", 2001, 3999, std::nullopt},
      {"a block over one refresh", 5999, 5999, line("4345", "12345")},
      {"a block that goes nowhere", 5999, 5999, std::nullopt},
      {"a block over several refreshes", 12344, 12344, line("12345", "12345")},
      {"the last byte", 12345, 12345, std::nullopt},
  };
  // The total is shown last when the window opens.
  reporter->begin(12345);
  const std::vector<PlatformCall> opened = recorder.recorded();
  const std::vector<PlatformCall> total = lineShown(line("345", "12345"));
  // Guards the iterator arithmetic below, which would step before the start of a shorter
  // recording.
  ASSERT_GE(opened.size(), total.size());
  EXPECT_THAT(std::vector<PlatformCall>(opened.end() - static_cast<std::ptrdiff_t>(total.size()),
                                        opened.end()),
              ElementsAreArray(total));
  for (const Stage& s : stages) {
    SCOPED_TRACE(s.what);
    recorder.clear();
    // Both ends are included, so a stage with equal bounds makes one call, a jump from where the
    // previous stage stopped.
    for (std::uint32_t v = s.from; v <= s.to; ++v) {
      reporter->advanceTo(v);
    }
    if (s.shown) {
      EXPECT_THAT(recorder.recorded(), ElementsAreArray(lineShown(*s.shown)));
    } else {
      // Not even a query: the platform is not called at all.
      EXPECT_THAT(recorder.recorded(), IsEmpty());
      // The empty list alone would not reveal a query, so the count of operations must be zero as
      // well.
      EXPECT_EQ(recorder.operations(), 0u);
    }
  }
}

}  // namespace
}  // namespace lundrove::shell
