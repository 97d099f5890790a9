// The contract every backend keeps, tried on the backend this program is
// built with: what each operation does on a live window of the kind it
// takes, on a live window of another kind, on destroyed windows, on none and
// on a number never given out; which class names make what; list indexes;
// texts read back; menus and keys whose window is gone.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/platform/contract/contract_backend.h"
#include "tests/platform/test_windows.h"

namespace lundrove::platform::contract {
namespace {

// One number serves both loadMenu and loadAccelerators, which look it up among menus and among key
// tables.
constexpr std::uint16_t kMenu = 501;  // menu and keys
constexpr std::uint16_t kDialog = 400;
// makeTargets gives this same identifier to the list on the plain top-level window. The dialog
// item rows can then find an item on both windows in kFramed: an edit line in the dialog, a list
// on the other.
constexpr std::uint32_t kPathBox = 404;  // the dialog's edit line
constexpr char kClassName[] = "CONTRACTWINDOW";

// The windows each operation is tried on.
enum Target : std::uint8_t {
  // Live, made after the dead ones: the system may give them the numbers
  // of the destroyed windows, which must name nothing all the same.
  kText,     // "STATIC" with a text
  kPicture,  // "STATIC" with SS_BITMAP
  kEdit,
  kList,
  kButton,
  kDialogWindow,  // dialog 400
  // The live targets run from kText to here, and makeTargets checks that range. OperationTest
  // walks the targets in this order on one platform, so in the destroyWindow row each control is
  // destroyed by its own call first. With the top-level window earlier, its controls would be dead
  // already and answer "false" where "true" is expected.
  kTopLevel,      // last: destroying it takes its controls
  // Dead.
  kDestroyedTopLevel,
  kDestroyedList,  // destroyed with its window
  kDestroyedPicture,
  kDestroyedEdit,
  // Nothing is assigned to this slot in makeTargets; it stays the empty handle that
  // value-initialization gives. HandlesAreNeverGivenTwice stops here, because this target and the
  // next were not handed out by the platform.
  kNone,
  kNeverGiven,
  // Sizes the handle and name arrays and ends the loop over targets, so a new target goes above
  // it.
  kTargetCount,
};

// Matched to Target by position alone. A target added or moved in the enum needs the same change
// here, or a failure names the wrong window.
constexpr const char* kTargetNames[kTargetCount] = {"text",           "picture",
                                                    "edit",           "list",
                                                    "button",         "dialog",
                                                    "top-level",      "destroyed top-level",
                                                    "destroyed list", "destroyed picture",
                                                    "destroyed edit", "none",
                                                    "never given"};

using Targets = std::set<Target>;
using Windows = std::array<WindowHandle, kTargetCount>;
// These sets hold live targets only. A dead, empty or unknown handle is therefore expected to give
// the row's `refused` answer in every operation.
const Targets kAnyLive = {kText, kPicture, kEdit, kList, kButton, kDialogWindow, kTopLevel};
const Targets kStatics = {kText, kPicture};
// The windows that hold an item numbered kPathBox, which the three dialog item rows ask for.
const Targets kFramed = {kTopLevel, kDialogWindow};

std::string yesNo(bool value) {
  return value ? "true" : "false";
}

// What the operations use besides their window.
struct Tools {
  // Loaded once per test and lent to each call, so one bitmap is offered to several controls in
  // turn and one key table to several windows.
  BitmapHandle bitmap;
  AcceleratorHandle keys;
};

// One row: an operation, the live windows it acts on, what it gives there
// and what it gives on every other handle. `call` shows the result as a
// word; an empty `acted` means the operation answers nothing (harmless is
// all there is to see).
struct Operation {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  Targets actsOn;
  // One answer for all the windows in `actsOn`. An operation whose answer differs between kinds
  // needs a row for each, or a call that reduces the answer to a common word.
  std::string acted;
  std::string refused;
  // Runs once per target on a platform that earlier targets have already used. It has to set up
  // what it needs on its own handle, such as a line in a list, and that setup must do nothing on a
  // handle of another kind.
  std::function<std::string(Platform&, WindowHandle, const Tools&)> call;
};

// The empty string returned equals the empty `acted` and `refused` of these rows, so the
// comparison passes whenever the call comes back. What can fail such a row is a crash or an
// exception.
std::string harmless(const std::function<void()>& call) {
  call();
  return {};
}

// A list with one line "a" where the handle is a list; nothing elsewhere.
void addLine(Platform& p, WindowHandle h) {
  (void)p.listAdd(h, "a");
}

// Each row becomes one test with its own platform and its own set of targets, so what one row
// destroys or changes can't reach another. Within a row the targets share the platform.
const Operation kOperations[] = {
    {"isWindow", kAnyLive, "true", "false",
     [](Platform& p, WindowHandle h, const Tools&) { return yesNo(p.isWindow(h)); }},
    {"isWindowVisible", kAnyLive, "true", "false",
     [](Platform& p, WindowHandle h, const Tools&) { return yesNo(p.isWindowVisible(h)); }},
    {"showWindow", kAnyLive, "", "",
     [](Platform& p, WindowHandle h, const Tools&) {
       return harmless([&] { p.showWindow(h, SW_SHOWNORMAL); });
     }},
    {"updateWindow", kAnyLive, "", "",
     [](Platform& p, WindowHandle h, const Tools&) {
       return harmless([&] { p.updateWindow(h); });
     }},
    {"setFocus", kAnyLive, "", "",
     [](Platform& p, WindowHandle h, const Tools&) { return harmless([&] { p.setFocus(h); }); }},
    {"setDefaultGuiFont", kAnyLive, "", "",
     [](Platform& p, WindowHandle h, const Tools&) {
       return harmless([&] { p.setDefaultGuiFont(h); });
     }},
    {"setAccessibleName", kAnyLive, "", "",
     [](Platform& p, WindowHandle h, const Tools&) {
       return harmless([&] { p.setAccessibleName(h, "Fichier Pak"); });
     }},
    {"setWindowText", kAnyLive, "true", "false",
     [](Platform& p, WindowHandle h, const Tools&) { return yesNo(p.setWindowText(h, "x")); }},
    {"getWindowText", kAnyLive, "Ok", "NoWindow",
     [](Platform& p, WindowHandle h, const Tools&) -> std::string {
       // Only a missing window is told apart here; any other status counts as "Ok". The tests of
       // texts read back check the exact status and the text.
       return p.getWindowText(h).status == TextStatus::NoWindow ? "NoWindow" : "Ok";
     }},
    {"setWindowPath", kAnyLive, "true", "false",
     [](Platform& p, WindowHandle h, const Tools&) {
       // The bytes CE A9 are a Greek omega in UTF-8, which Windows-1252 lacks. Live windows that
       // aren't edit lines must still accept such a path, even though a label shows a question
       // mark for that letter.
       return yesNo(p.setWindowPath(h, "/tmp/\xCE\xA9.pak"));
     }},
    {"getWindowPath", kAnyLive, "Ok", "NoWindow",
     [](Platform& p, WindowHandle h, const Tools&) -> std::string {
       return p.getWindowPath(h).status == TextStatus::NoWindow ? "NoWindow" : "Ok";
     }},
    {"getWindowRect", kAnyLive, "rectangle", "none",
     [](Platform& p, WindowHandle h, const Tools&) -> std::string {
       return p.getWindowRect(h) ? "rectangle" : "none";
     }},
    {"clientSize", kAnyLive, "size", "none",
     [](Platform& p, WindowHandle h, const Tools&) -> std::string {
       return p.clientSize(h) ? "size" : "none";
     }},
    {"setImage",
     {kPicture},
     "shown",
     "none",
     [](Platform& p, WindowHandle h, const Tools& t) -> std::string {
       // A picture control shows none before; other handles give none back.
       const std::string before = p.setImage(h, t.bitmap) ? "a picture before, " : "";
       // A picture handed back by the first setImage would put "a picture before, " in front of
       // the word, which matches neither expected answer. The row thus checks both the returned
       // handle and what image() reads afterwards.
       return before + (p.image(h) == t.bitmap ? "shown" : "none");
     }},
    {"setImageGivesThePictureBefore",
     {kPicture},
     "shown",
     "none",
     [](Platform& p, WindowHandle h, const Tools& t) -> std::string {
       (void)p.setImage(h, t.bitmap);
       // Setting the empty handle takes the picture away and must return the one set just above.
       // Where setImage is refused, the result is an empty handle, which differs from the bitmap
       // and gives "none".
       return p.setImage(h, BitmapHandle{}) == t.bitmap ? "shown" : "none";
     }},
    {"image", kStatics, "none", "none",
     [](Platform& p, WindowHandle h, const Tools&) -> std::string {
       // No picture has been set in this row, so statics and all other handles answer "none"
       // alike. Reading back a picture that was set is covered by the setImage row.
       return p.image(h) ? "picture" : "none";
     }},
    {"listReset",
     {kList},
     "0",
     "-1",
     [](Platform& p, WindowHandle h, const Tools&) {
       // The line makes the reset visible: without it a count of 0 would also come from a reset
       // that does nothing. On other handles the add is refused and listCount gives -1.
       addLine(p, h);
       p.listReset(h);
       return std::to_string(p.listCount(h));
     }},
    {"listAdd",
     {kList},
     "0",
     "-1",
     [](Platform& p, WindowHandle h, const Tools&) { return std::to_string(p.listAdd(h, "a")); }},
    {"listInsert",
     {kList},
     "0",
     "-1",
     [](Platform& p, WindowHandle h, const Tools&) {
       // The list is empty, so index 0 equals the line count. Inserting there is allowed and gives
       // the new line's index, 0.
       return std::to_string(p.listInsert(h, 0, "a"));
     }},
    {"listDelete",
     {kList},
     "0",
     "-1",
     [](Platform& p, WindowHandle h, const Tools&) {
       addLine(p, h);
       return std::to_string(p.listDelete(h, 0));
     }},
    {"listSelection",
     {kList},
     "0",
     "-1",
     [](Platform& p, WindowHandle h, const Tools&) {
       addLine(p, h);
       (void)p.listSetSelection(h, 0);
       return std::to_string(p.listSelection(h));
     }},
    {"listSetSelection",
     {kList},
     "true",
     "false",
     [](Platform& p, WindowHandle h, const Tools&) {
       // Index 0 needs a line to select; on an empty list it would lie past the end and be refused
       // even on the right kind of window.
       addLine(p, h);
       return yesNo(p.listSetSelection(h, 0));
     }},
    {"listCount",
     {kList},
     "0",
     "-1",
     [](Platform& p, WindowHandle h, const Tools&) { return std::to_string(p.listCount(h)); }},
    {"listText",
     {kList},
     "a",
     "none",
     [](Platform& p, WindowHandle h, const Tools&) {
       addLine(p, h);
       return p.listText(h, 0).value_or("none");
     }},
    {"setMenu",
     {kTopLevel},
     "true",
     "false",
     [](Platform& p, WindowHandle h, const Tools&) {
       // A menu is loaded anew for each target, because one already attached to a window is
       // refused by another. A refusal here then comes from the kind of window and not from the
       // menu.
       return yesNo(p.setMenu(h, p.loadMenu(kMenu)));
     }},
    {"setAccelerators",
     {kTopLevel},
     "true",
     "false",
     [](Platform& p, WindowHandle h, const Tools& t) {
       return yesNo(p.setAccelerators(h, t.keys));
     }},
    {"acceptDroppedFiles",
     {kTopLevel},
     "true",
     "false",
     [](Platform& p, WindowHandle h, const Tools&) {
       return yesNo(p.acceptDroppedFiles(h, true));
     }},
    {"dialogItem", kFramed, "found", "none",
     [](Platform& p, WindowHandle h, const Tools&) -> std::string {
       return p.dialogItem(h, kPathBox) ? "found" : "none";
     }},
    {"getDialogItemText", kFramed, "Ok", "NoWindow",
     [](Platform& p, WindowHandle h, const Tools&) -> std::string {
       // On the top-level window the item is a list box, which has no text of its own. Its empty
       // text still reads with a status other than NoWindow, so both framed windows answer "Ok".
       return p.getDialogItemText(h, kPathBox).status == TextStatus::NoWindow ? "NoWindow" : "Ok";
     }},
    {"setDialogItemText", kFramed, "true", "false",
     [](Platform& p, WindowHandle h, const Tools&) {
       return yesNo(p.setDialogItemText(h, kPathBox, "x"));
     }},
    {"setAccessibleValue", kStatics, "true", "false",
     [](Platform& p, WindowHandle h, const Tools&) { return yesNo(p.setAccessibleValue(h, "3")); }},
    {"destroyWindow", kAnyLive, "true", "false",
     [](Platform& p, WindowHandle h, const Tools&) { return yesNo(p.destroyWindow(h)); }},
};

// A fresh platform of the backend with one window class registered, and
// ways to make windows of it and controls on them.
class ContractTest : public ::testing::Test {
 protected:
  // Runs before each test body. The class registered here is what makeWindow uses, and it is also
  // why registering kClassName again is refused in the class name test.
  void SetUp() override {
    WindowClass windowClass;
    windowClass.name = kClassName;
    windowClass.style = CS_DBLCLKS;
    windowClass.procedure = [this](WindowHandle window, std::uint32_t message, std::uintptr_t,
                                   std::intptr_t) -> std::intptr_t {
      // Only windows of the fixture's class report here. Controls belong to other classes and
      // dialogs have their own procedure, so neither shows up in destroyMessages.
      if (message == WM_DESTROY)
        destroyMessages.push_back(window);
      return 0;
    };
    ASSERT_TRUE(platform->registerClass(windowClass));
  }

  // The default style includes WS_VISIBLE because the isWindowVisible row expects "true" on the
  // top-level target. An owner passed without WS_CHILD in the style makes an owned top-level
  // window, not a child.
  WindowHandle makeWindow(WindowHandle owner = {},
                          std::uint32_t style = WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX) {
    return platform->createWindow(testWindowParams(kClassName, style, 486, 400, owner));
  }

  // Callers pass just the style bits of the kind, such as SS_BITMAP. WS_CHILD, without which no
  // control is made, has to come from testControlParams.
  WindowHandle makeControl(WindowHandle parent, const char* className, std::uint32_t style,
                           std::uint32_t id = 0, const std::string& text = {}) {
    return platform->createWindow(testControlParams(parent, className, style, id, text));
  }

  // The procedure answers 0 to every message, which for a dialog procedure means not handled. With
  // a dead or unknown parent the result is an empty handle.
  WindowHandle makeDialog(WindowHandle parent = {}) {
    return platform->createDialog(kDialog, parent,
                                  [](WindowHandle, std::uint32_t, std::uintptr_t,
                                     std::intptr_t) -> std::intptr_t { return 0; });
  }

  // Every target, the dead ones first; the menu that was attached to the
  // destroyed top-level window in `deadMenu`.
  Windows makeTargets() {
    Windows targets{};
    // Holds everything that must be dead later. It is built and destroyed before the live windows
    // are made, so a system that reuses window numbers gets the chance to do so while the old
    // handles are still kept.
    const WindowHandle doomed = makeWindow();
    targets[kDestroyedTopLevel] = doomed;
    targets[kDestroyedList] = makeControl(doomed, "LISTBOX", WS_VSCROLL, 109);
    targets[kDestroyedPicture] = makeControl(doomed, "STATIC", SS_BITMAP);
    targets[kDestroyedEdit] = makeControl(doomed, "EDIT", ES_AUTOHSCROLL);
    // Loaded and attached before the window is destroyed, since it is the attachment that makes
    // the menu go with the window.
    deadMenu = platform->loadMenu(kMenu);
    EXPECT_TRUE(platform->setMenu(doomed, deadMenu));
    // This one call kills four targets and the menu: the window itself, its list, its picture and
    // its edit line.
    EXPECT_TRUE(platform->destroyWindow(doomed));
    // Must be a number the platform has not handed out. A test makes few windows, so a backend
    // that counts up from a low number doesn't come near it.
    targets[kNeverGiven] = WindowHandle{9999};

    const WindowHandle main = makeWindow();
    targets[kTopLevel] = main;
    targets[kText] = makeControl(main, "STATIC", SS_LEFT, 0, "&Extraire vers...");
    targets[kPicture] = makeControl(main, "STATIC", SS_BITMAP);
    targets[kEdit] = makeControl(main, "EDIT", ES_AUTOHSCROLL, 0, "C:\\");
    targets[kList] = makeControl(main, "LISTBOX", WS_VSCROLL, kPathBox);
    targets[kButton] = makeControl(main, "BUTTON", 0, 100, "&Valider");
    // Made without a parent, so its life doesn't depend on the top-level target.
    targets[kDialogWindow] = makeDialog();
    // EXPECT and not ASSERT, because GoogleTest's fatal checks return without a value and can't be
    // used in a function that returns one.
    for (std::size_t target = kText; target <= kTopLevel; ++target) {
      EXPECT_TRUE(targets[target]) << kTargetNames[target];
    }
    return targets;
  }

  // GoogleTest builds a new fixture for each test, so each starts with a fresh platform, ready
  // before SetUp registers the class on it.
  std::unique_ptr<Platform> platform = makeBackendUnderTest();
  // Empty until makeTargets has run; a test that reads it must call that first.
  MenuHandle deadMenu;
  std::vector<WindowHandle> destroyMessages;  // the windows WM_DESTROY went to, in order
};

// Joins the fixture with one row of kOperations, which GetParam returns.
class OperationTest : public ContractTest, public ::testing::WithParamInterface<Operation> {};

// Calls the row's operation on each target in enum order and compares the word it gives with
// `acted` or `refused`. A mismatch is reported with the target's name and the walk goes on, so one
// run shows every kind of window that answers wrongly.
TEST_P(OperationTest, ActsOnItsKindsOnlyAndRefusesEveryOtherHandle) {
  const Operation& operation = GetParam();
  const Windows targets = makeTargets();
  const Tools tools{platform->loadBitmap("C0"), platform->loadAccelerators(kMenu)};
  // Without both resources the setImage and setAccelerators rows would be trying empty handles, so
  // the test stops here.
  ASSERT_TRUE(tools.bitmap && tools.keys);
  for (std::size_t target = 0; target < kTargetCount; ++target) {
    const bool acts = operation.actsOn.contains(static_cast<Target>(target));
    const std::string answer = operation.call(*platform, targets[target], tools);
    EXPECT_EQ(answer, acts ? operation.acted : operation.refused)
        << operation.name << " on the " << kTargetNames[target] << " window";
  }
}

// Names each test after its row, so a failure shows the operation and not an index.
INSTANTIATE_TEST_SUITE_P(EveryOperation, OperationTest, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation>& row) {
                           return std::string(row.param.name);
                         });

// --- Class names ---

TEST_F(ContractTest, ClassNamesAreTakenOnceWhateverTheirCaseAndControlNamesNever) {
  // The order matters, as the cases share one platform. "SECONDCLASS" is new and accepted, and
  // "secondclass" is then refused because the first took the name. The control names are refused
  // at their first try, and so is the empty name.
  const struct {
    const char* name;
    bool registered;
  } cases[] = {
      {kClassName, false}, {"contractwindow", false}, {"Static", false},
      {"EDIT", false},     {"ListBox", false},        {"button", false},
      {"", false},         {"SECONDCLASS", true},     {"secondclass", false},
  };
  for (const auto& c : cases) {
    WindowClass windowClass;
    windowClass.name = c.name;
    EXPECT_EQ(platform->registerClass(windowClass), c.registered) << '"' << c.name << '"';
  }
}

// What a window is made on.
enum class Parent : std::uint8_t { None, Live, Destroyed, Dialog };

TEST_F(ContractTest, ClassNamesMakeTheirKindOnAParentThatLives) {
  const WindowHandle live = makeWindow();
  const WindowHandle destroyed = makeWindow();
  ASSERT_TRUE(platform->destroyWindow(destroyed));
  const WindowHandle dialog = makeDialog();
  ASSERT_TRUE(live && dialog);
  // Edit and Button are listed for the reader: the probes below answer no to all three questions
  // for either of them.
  enum class Made : std::uint8_t { Nothing, TopLevel, Static, Edit, List, Button };
  const struct {
    const char* className;
    std::uint32_t style;
    Parent parent;
    Made made;
  } cases[] = {
      {"NOSUCHCLASS", WS_VISIBLE, Parent::None, Made::Nothing},
      {"COMBOBOX", WS_CHILD | WS_VISIBLE, Parent::Live, Made::Nothing},
      // A control needs WS_CHILD and a live parent...
      {"BUTTON", WS_VISIBLE, Parent::Live, Made::Nothing},
      {"BUTTON", WS_CHILD | WS_VISIBLE, Parent::None, Made::Nothing},
      {"BUTTON", WS_CHILD | WS_VISIBLE, Parent::Destroyed, Made::Nothing},
      // ...only controls are children, and an owner must live.
      {kClassName, WS_CHILD | WS_VISIBLE, Parent::Live, Made::Nothing},
      {kClassName, WS_VISIBLE | WS_CAPTION, Parent::Destroyed, Made::Nothing},
      {"contractwindow", WS_VISIBLE, Parent::None, Made::TopLevel},
      {kClassName, WS_VISIBLE | WS_CAPTION, Parent::Live, Made::TopLevel},
      {"static", WS_CHILD | WS_VISIBLE, Parent::Live, Made::Static},
      {"Edit", WS_CHILD | WS_VISIBLE, Parent::Live, Made::Edit},
      {"listbox", WS_CHILD | WS_VISIBLE, Parent::Live, Made::List},
      {"BUTTON", WS_CHILD | WS_VISIBLE, Parent::Live, Made::Button},
      {"BUTTON", WS_CHILD | WS_VISIBLE, Parent::Dialog, Made::Button},
  };
  for (const auto& c : cases) {
    WindowParams params;
    params.className = c.className;
    params.style = c.style;
    params.width = 100;
    params.height = 50;
    // Parent::None falls through to the empty handle.
    params.parent = c.parent == Parent::Live        ? live
                    : c.parent == Parent::Destroyed ? destroyed
                    : c.parent == Parent::Dialog    ? dialog
                                                    : WindowHandle{};
    const WindowHandle made = platform->createWindow(params);
    const std::string what =
        std::string(c.className) + " on parent " + std::to_string(static_cast<int>(c.parent));
    // A handle that should not exist, or one that is missing, ends the test at once, before the
    // probes run on it.
    ASSERT_EQ(static_cast<bool>(made), c.made != Made::Nothing) << what;
    if (!made) {
      continue;
    }
    // The kind shows in what the operations of one kind accept.
    EXPECT_EQ(platform->listCount(made) != LB_ERR, c.made == Made::List) << what;
    // Each probe is an operation that one kind alone accepts: listCount for lists,
    // setAccessibleValue for statics, acceptDroppedFiles for top-level windows. A made list must
    // pass the first and fail the other two.
    EXPECT_EQ(platform->setAccessibleValue(made, ""), c.made == Made::Static) << what;
    EXPECT_EQ(platform->acceptDroppedFiles(made, false), c.made == Made::TopLevel) << what;
    EXPECT_EQ(platform->getWindowText(made).status, TextStatus::Ok) << what;
  }
}

TEST_F(ContractTest, ADialogIsMadeOnNoParentOrALiveOneOnly) {
  const WindowHandle live = makeWindow();
  const WindowHandle destroyed = makeWindow();
  ASSERT_TRUE(platform->destroyWindow(destroyed));
  EXPECT_TRUE(makeDialog());
  EXPECT_TRUE(makeDialog(live));
  EXPECT_FALSE(makeDialog(destroyed));
  EXPECT_FALSE(makeDialog(WindowHandle{9999}));
  // The resources have no dialog of this number, so the result is empty although no parent is a
  // valid choice.
  EXPECT_FALSE(platform->createDialog(999, {}, {}));
}

TEST_F(ContractTest, DestroyingSendsDestroyToOwnedWindowsFirstAndEveryHandleInsideDies) {
  const WindowHandle main = makeWindow();
  // Without WS_CHILD the first argument is an owner, so this is a separate top-level window that
  // must still go when its owner goes.
  const WindowHandle owned = makeWindow(main, WS_VISIBLE | WS_CAPTION);
  const WindowHandle button = makeControl(main, "BUTTON", 0, 100, "b");
  ASSERT_TRUE(owned && button);
  ASSERT_TRUE(platform->destroyWindow(main));
  // The owned window comes before its owner. The button is absent because its messages don't reach
  // the fixture's procedure, yet the loop below shows that its handle is dead too.
  EXPECT_EQ(destroyMessages, (std::vector<WindowHandle>{owned, main}));
  for (const WindowHandle handle : {main, owned, button}) {
    EXPECT_FALSE(platform->isWindow(handle));
  }
}

TEST_F(ContractTest, HandlesAreNeverGivenTwice) {
  const Windows targets = makeTargets();
  std::set<std::uint32_t> numbers;
  // Covers the live and the destroyed targets together. An insert that finds the number already
  // present gives false, so a live window that took over a dead one's number fails here.
  for (std::size_t target = 0; target < kNone; ++target) {
    EXPECT_TRUE(numbers.insert(targets[target].value).second) << kTargetNames[target];
  }
  const WindowHandle main = targets[kTopLevel];
  // Destroying a control and at once making the same kind on the same parent invites the system to
  // reuse its number. The old handle must stay dead and the new one must differ.
  const WindowHandle first = makeControl(main, "BUTTON", 0, 100);
  ASSERT_TRUE(platform->destroyWindow(first));
  const WindowHandle second = makeControl(main, "BUTTON", 0, 100);
  EXPECT_NE(first, second);
  EXPECT_FALSE(platform->isWindow(first));
  EXPECT_TRUE(platform->isWindow(second));
}

// --- List indexes ---

TEST_F(ContractTest, ListIndexesOutsideTheLinesAreRefusedAndTheSelectionFollowsItsLine) {
  const WindowHandle main = makeWindow();
  enum class Call : std::uint8_t { Insert, Delete, Text, Select };
  const struct {
    Call call;
    int index;
    int selectedBefore;  // -1: none
    // Text for all four calls, so an index, a count, a line and a yes or no fit in one column.
    std::string result;
    std::string lines;  // after the call
    // In the case that deletes 0 with 1 selected, "a" goes, "b" moves from index 1 to 0 and the
    // selection becomes 0. The call itself gives 1, the number of lines left.
    int selectedAfter;
  } cases[] = {
      {Call::Insert, -2, -1, "-1", "a,b", -1},   {Call::Insert, -1, -1, "2", "a,b,x", -1},
      {Call::Insert, 0, -1, "0", "x,a,b", -1},   {Call::Insert, 2, -1, "2", "a,b,x", -1},
      {Call::Insert, 3, -1, "-1", "a,b", -1},    {Call::Delete, -1, -1, "-1", "a,b", -1},
      {Call::Delete, 2, -1, "-1", "a,b", -1},    {Call::Delete, 0, -1, "1", "b", -1},
      {Call::Delete, 0, 1, "1", "b", 0},   // the selection follows its line...
      {Call::Delete, 0, 0, "1", "b", -1},  // ...and goes with it
      {Call::Delete, 1, 0, "1", "a", 0},         {Call::Text, -1, -1, "none", "a,b", -1},
      {Call::Text, 2, -1, "none", "a,b", -1},    {Call::Text, 1, -1, "b", "a,b", -1},
      {Call::Select, -1, 0, "true", "a,b", -1},  {Call::Select, 1, 0, "true", "a,b", 1},
      {Call::Select, 2, 0, "false", "a,b", -1},  // a line that is not there clears it
      {Call::Select, -2, 1, "false", "a,b", -1},
  };
  // Each case gets a new list holding "a" and "b", so no case depends on the lines or the
  // selection left by another.
  for (const auto& c : cases) {
    const WindowHandle list = makeControl(main, "LISTBOX", WS_VSCROLL);
    ASSERT_EQ(platform->listAdd(list, "a"), 0);
    ASSERT_EQ(platform->listAdd(list, "b"), 1);
    // For the cases without a selection this passes -1, which clears it and counts as success, as
    // the Select case with -1 also expects.
    ASSERT_TRUE(platform->listSetSelection(list, c.selectedBefore));
    std::string result;
    switch (c.call) {
      case Call::Insert:
        // Index -1 appends: with two lines "x" lands at 2. Index 2, equal to the count, does the
        // same, while 3 and -2 are refused and leave the lines as they were.
        result = std::to_string(platform->listInsert(list, c.index, "x"));
        break;
      case Call::Delete:
        result = std::to_string(platform->listDelete(list, c.index));
        break;
      case Call::Text:
        result = platform->listText(list, c.index).value_or("none");
        break;
      case Call::Select:
        result = yesNo(platform->listSetSelection(list, c.index));
        break;
    }
    std::string lines;
    for (int i = 0; i < platform->listCount(list); ++i) {
      // A "?" in the result marks an index that listCount includes but listText has no line for.
      lines += (i > 0 ? "," : "") + platform->listText(list, i).value_or("?");
    }
    const std::string what = "call " + std::to_string(static_cast<int>(c.call)) + " at " +
                             std::to_string(c.index) + ", selected " +
                             std::to_string(c.selectedBefore);
    EXPECT_EQ(result, c.result) << what;
    EXPECT_EQ(lines, c.lines) << what;
    EXPECT_EQ(platform->listSelection(list), c.selectedAfter) << what;
    ASSERT_TRUE(platform->destroyWindow(list));
  }
}

// --- Texts read back ---

TEST_F(ContractTest, TextsReadBackAreCutTo259ButAnEditLineIsNeverCut) {
  const WindowHandle main = makeWindow();
  const std::string a259(259, 'a');
  const std::string a260(260, 'a');
  const std::string a300(300, 'a');
  // The cut happens on reading, so each text is set whole first. A label given 300 characters
  // reads back its first 259 with Ok, while an edit line given 260 reads back as TooLong with no
  // text, so a shortened text can't pass for the full one.
  const struct {
    const char* className;  // none: the top-level window itself
    std::uint32_t style;
    std::string text;
    TextStatus status;
    std::string readBack;
  } cases[] = {
      {nullptr, 0, a300, TextStatus::Ok, a259},
      {"STATIC", SS_LEFT, a300, TextStatus::Ok, a259},
      {"BUTTON", 0, a300, TextStatus::Ok, a259},
      {"EDIT", ES_AUTOHSCROLL, a259, TextStatus::Ok, a259},
      {"EDIT", ES_AUTOHSCROLL, a260, TextStatus::TooLong, ""},
      {"LISTBOX", WS_VSCROLL, "x", TextStatus::Ok, ""},  // a list box has no text
  };
  for (const auto& c : cases) {
    const WindowHandle window =
        c.className != nullptr ? makeControl(main, c.className, c.style) : main;
    const std::string what = std::string(c.className != nullptr ? c.className : "caption") +
                             " with " + std::to_string(c.text.size()) + " characters";
    // Setting succeeds in every case, also for the text an edit line will later report as too long
    // and for the list box, which reads back empty.
    ASSERT_TRUE(platform->setWindowText(window, c.text)) << what;
    const TextResult result = platform->getWindowText(window);
    EXPECT_EQ(result.status, c.status) << what;
    EXPECT_EQ(result.text, c.readBack) << what;
  }
}

// An edit line holds a path of any character the system takes, read back
// as it was set, up to 259 characters however many bytes they take; other
// windows show it in Windows-1252.
TEST_F(ContractTest, AnEditLineHoldsAPathOfAnyCharacterUpTo259Characters) {
  const WindowHandle main = makeWindow();
  const WindowHandle edit = makeControl(main, "EDIT", ES_AUTOHSCROLL);
  const WindowHandle label = makeControl(main, "STATIC", SS_LEFT);
  // Each omega takes two bytes, so this holds 259 characters in 518 bytes. A limit counted in
  // bytes would refuse it.
  std::string greek259;
  for (int i = 0; i < 259; ++i) {
    greek259 += "\xCE\xA9";
  }
  const struct {
    const char* label;
    std::string path;
    TextStatus status;
  } cases[] = {
      {"Greek", "/tmp/Dossier \xCE\xA9/q.pak", TextStatus::Ok},
      {"Polish and Chinese", "C:\\Users\\\xC5\x81ukasz\\\xE6\xBC\xA2.pak", TextStatus::Ok},
      {"Windows-1252", "/tmp/caf\xC3\xA9.pak", TextStatus::Ok},
      {"259 characters in 518 bytes", greek259, TextStatus::Ok},
      {"260 characters", greek259 + "\xCE\xA9", TextStatus::TooLong},
  };
  // The cases reuse one edit line, so each also shows that a new path replaces the one before.
  for (const auto& c : cases) {
    // A path of 260 characters is accepted here; its length shows only when it is read, as TooLong
    // with an empty text.
    ASSERT_TRUE(platform->setWindowPath(edit, c.path)) << c.label;
    const TextResult read = platform->getWindowPath(edit);
    EXPECT_EQ(read.status, c.status) << c.label;
    EXPECT_EQ(read.text, c.status == TextStatus::Ok ? c.path : "") << c.label;
  }
  // A lone E9 is an e acute in Windows-1252, but in UTF-8 it opens a three-byte sequence, which
  // the dot after it breaks.
  EXPECT_FALSE(platform->setWindowPath(edit, "/tmp/caf\xE9.pak")) << "no UTF-8";
  // The length 8 is given because a plain literal would end at the NUL and pass "/tmp/a", a valid
  // path: six characters, the NUL and "b" make eight.
  EXPECT_FALSE(platform->setWindowPath(edit, std::string("/tmp/a\0b", 8))) << "a NUL";
  ASSERT_TRUE(platform->setWindowPath(label, "/tmp/caf\xC3\xA9 \xCE\xA9.pak"));
  // The text comes back in Windows-1252: the two bytes of the e acute become the single byte E9,
  // and the omega, which has no place there, becomes a question mark.
  EXPECT_EQ(platform->getWindowText(label).text, "/tmp/caf\xE9 ?.pak");
}

// A picture control shows no text, but keeps the one it is given; the
// system's own would take it for the name of a bitmap to load instead.
TEST_F(ContractTest, APictureControlKeepsItsPictureAndTheTextItIsGiven) {
  const WindowHandle main = makeWindow();
  const WindowHandle picture = makeControl(main, "STATIC", SS_BITMAP);
  const BitmapHandle glyph = platform->loadBitmap("C0");
  ASSERT_TRUE(picture && glyph);
  (void)platform->setImage(picture, glyph);
  // The text is set after the picture, so the last check can show that the picture survived it.
  EXPECT_TRUE(platform->setWindowText(picture, "INTRO"));
  EXPECT_EQ(platform->getWindowText(picture).text, "INTRO");
  EXPECT_EQ(platform->image(picture), glyph);
}

// --- Menus, keys and drops ---

TEST_F(ContractTest, MenuItemsChangeByIdentifierAndAMenuGoesWithItsWindow) {
  // Called here to fill deadMenu and to provide a live top-level window.
  const Windows targets = makeTargets();
  const MenuHandle menu = platform->loadMenu(kMenu);
  ASSERT_TRUE(menu);
  // Item 504 starts grayed in the resource. enableMenuItem gives back the state from before the
  // call, so each of these checks depends on the one above it.
  EXPECT_EQ(platform->menuItemState(menu, 504), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(platform->enableMenuItem(menu, 504, MF_ENABLED), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(platform->menuItemState(menu, 504), static_cast<int>(MF_ENABLED));
  // MF_DISABLED grays as well.
  EXPECT_EQ(platform->enableMenuItem(menu, 504, MF_DISABLED), static_cast<int>(MF_ENABLED));
  // The disabled item is reported as MF_GRAYED, the same value it started with, and not as
  // MF_DISABLED.
  EXPECT_EQ(platform->menuItemState(menu, 504), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(platform->enableMenuItem(menu, 999, MF_ENABLED), -1);
  EXPECT_EQ(platform->menuItemState(menu, 999), -1);
  // A menu attached to one window is refused by another.
  const WindowHandle main = targets[kTopLevel];
  ASSERT_TRUE(platform->setMenu(main, menu));
  // The window is new and alive, so the refusal can only come from the menu's being attached to
  // `main`.
  EXPECT_FALSE(platform->setMenu(makeWindow(), menu));
  for (const MenuHandle dead : {deadMenu, MenuHandle{}, MenuHandle{9999}}) {
    EXPECT_EQ(platform->enableMenuItem(dead, 504, MF_ENABLED), -1) << dead.value;
    EXPECT_EQ(platform->menuItemState(dead, 504), -1) << dead.value;
  }
  // The empty handle is left out of this list because setMenu takes it as a request to remove the
  // menu and succeeds.
  for (const MenuHandle dead : {deadMenu, MenuHandle{9999}}) {
    EXPECT_FALSE(platform->setMenu(main, dead)) << dead.value;
  }
  // None takes the window's menu away.
  EXPECT_TRUE(platform->setMenu(main, MenuHandle{}));
}

TEST_F(ContractTest, KeysNeedATableThatExistsAndDropsAreGoneOutsideTheirMessage) {
  const WindowHandle main = makeWindow();
  const AcceleratorHandle keys = platform->loadAccelerators(kMenu);
  ASSERT_TRUE(keys);
  // A number offset from the real one names no table. It is tried before the valid one, so the
  // refusal can't come from keys already being set.
  EXPECT_FALSE(platform->setAccelerators(main, AcceleratorHandle{keys.value + 100}));
  EXPECT_TRUE(platform->setAccelerators(main, keys));
  EXPECT_TRUE(platform->setAccelerators(main, AcceleratorHandle{}));  // takes them away
  // No drop message is being handled here, so a made-up handle gives an empty list, as the empty
  // handle does.
  EXPECT_TRUE(platform->droppedFiles(DropHandle{1}).empty());
  EXPECT_TRUE(platform->droppedFiles(DropHandle{}).empty());
}

}  // namespace
}  // namespace lundrove::platform::contract
