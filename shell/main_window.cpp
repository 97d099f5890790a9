/*
 * Builds the main window and passes its messages on to the commands. runProgram calls startUp,
 * which registers the window classes, creates the window, loads the pictures and places the
 * picture controls; the order matters because later steps use handles that earlier ones stored in
 * the Shell. A file named on the command line is then opened, and the message loop runs until a
 * quit message ends it. The window procedure holds the Shell by reference, so the Shell has to
 * live as long as the window.
 */
#include "shell/main_window.h"

#include <cstddef>
#include <optional>
#include <string>

#include "display/progress_window.h"
#include "shell/command_steps.h"
#include "shell/commands.h"
#include "shell/dropped_files.h"
#include "shell/messages.h"

namespace lundrove::shell {
namespace {

using namespace platform;

constexpr std::string_view kMainClass = "LUNDROVE";
// The outer size: the 480 by 360 picture fits inside, and the remaining 6 by 40 pixels are left
// for the frame, caption and menu.
constexpr Size kMainWindowSize{486, 400};
constexpr Size kPictureSize{480, 360};

// The counter cells, thousands first; they lie on the file-count caption's
// rows of the work background.
constexpr std::array<int, 4> kCounterCellX{222, 230, 238, 246};
constexpr int kCounterCellY = 337;
constexpr Size kCounterCellSize{6, 10};

// The position in the array is the digit itself, so digits[7] in the Shell holds "C7".
constexpr std::array<std::string_view, 10> kDigitBitmaps{"C0", "C1", "C2", "C3", "C4",
                                                         "C5", "C6", "C7", "C8", "C9"};

// Commands are picked by the low word alone, because the high word tells a menu choice from an
// accelerator key or holds a button's notification code. A menu item and its key therefore reach
// the same command.
std::intptr_t mainWindowProcedure(Shell& shell, std::uint32_t message, std::uintptr_t wParam) {
  switch (message) {
    case WM_DESTROY:
      shell.platform.postQuitMessage(0);
      return 0;
    case WM_CLOSE:
      // Never passed on: the close box only asks the quit sequence.
      quitSequence(shell);
      return 0;
    case WM_COMMAND:
      onCommand(shell, loWord(wParam));
      return 0;
    case WM_DROPFILES:
      onDroppedFiles(shell, shell.platform.droppedFiles(dropFromWParam(wParam)));
      return 0;
    default:
      return 0;
  }
}

// Needs shell.icon loaded beforehand, and must succeed before createMainWindow, which names the
// main class.
bool registerClasses(Shell& shell) {
  WindowClass mainClass;
  mainClass.name = std::string(kMainClass);
  mainClass.style = CS_DBLCLKS;
  mainClass.procedure = [&shell](WindowHandle, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t) {
    return mainWindowProcedure(shell, message, wParam);
  };
  mainClass.icon = shell.icon;
  mainClass.cursor = IDC_ARROW;
  mainClass.background = BLACK_BRUSH;
  if (!shell.platform.registerClass(mainClass)) {
    return false;
  }

  // The progress window ignores every message: it is drawn by explicit
  // repaints while a copy runs.
  WindowClass progressClass;
  progressClass.name = std::string(display::kProgressClassName);
  progressClass.style = CS_DBLCLKS;
  progressClass.cursor = IDC_ARROW;
  progressClass.background = LTGRAY_BRUSH;
  return shell.platform.registerClass(progressClass);
}

// May fail after the window already exists, for example when the menu cannot be loaded; startUp
// then destroys it.
bool createMainWindow(Shell& shell) {
  const Size origin = centredOrigin(shell.platform.screenSize(), kMainWindowSize);
  WindowParams params;
  params.className = std::string(kMainClass);
  params.text = std::string(kAppTitle);
  // There is no sizing border or maximize box, so the user cannot resize the window and the fixed
  // picture and counter coordinates keep fitting.
  params.style = WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX;
  params.x = origin.width;
  params.y = origin.height;
  params.width = kMainWindowSize.width;
  params.height = kMainWindowSize.height;
  shell.mainWindow = shell.platform.createWindow(params);
  if (!shell.mainWindow) {
    return false;
  }
  shell.menu = shell.platform.loadMenu(kMenuId);
  if (!shell.menu || !shell.platform.setMenu(shell.mainWindow, shell.menu)) {
    return false;
  }
  // The keys shown beside the menu items, and files dropped on the window.
  shell.keys = shell.platform.loadAccelerators(kMenuId);
  return shell.keys && shell.platform.setAccelerators(shell.mainWindow, shell.keys) &&
         shell.platform.acceptDroppedFiles(shell.mainWindow, true);
}

// Loading goes on after a failure, but one missing picture makes the result false and start-up
// fails.
bool loadPictures(Shell& shell) {
  shell.intro = shell.platform.loadBitmap("INTRO");
  shell.intro2 = shell.platform.loadBitmap("INTRO2");
  bool complete = shell.intro && shell.intro2;
  for (std::size_t digit = 0; digit < kDigitBitmaps.size(); ++digit) {
    shell.digits[digit] = shell.platform.loadBitmap(kDigitBitmaps[digit]);
    complete = complete && shell.digits[digit];
  }
  return complete;
}

// Makes an empty bitmap control as a child of the main window, which must exist; its image is set
// separately.
WindowHandle createPicture(Shell& shell, int x, int y, Size size) {
  WindowParams params;
  params.className = "STATIC";
  params.style = WS_CHILD | WS_VISIBLE | SS_BITMAP;
  params.x = x;
  params.y = y;
  params.width = size.width;
  params.height = size.height;
  params.parent = shell.mainWindow;
  params.id = 0;
  const WindowHandle control = shell.platform.createWindow(params);
  shell.platform.showWindow(control, SW_SHOWNORMAL);
  return control;
}

// The background first, then the cells, so that the cells lie above it and
// their glyphs show over the picture.
bool createPictureControls(Shell& shell) {
  shell.background = createPicture(shell, 0, 0, kPictureSize);
  bool complete = static_cast<bool>(shell.background);
  // kCounterCellX needs an entry for each cell of the Shell, in the same order.
  for (std::size_t cell = 0; cell < shell.counterCells.size(); ++cell) {
    shell.counterCells[cell] =
        createPicture(shell, kCounterCellX[cell], kCounterCellY, kCounterCellSize);
    complete = complete && shell.counterCells[cell];
  }
  return complete;
}

}  // namespace

// Returns a position, with x in width and y in height. On a 1920 by 1080 screen the 486 by 400
// window goes to 717, 340. On a screen 481 wide the difference is -5 and x becomes -2, just past
// the left edge.
Size centredOrigin(Size screen, Size window) {
  // Integer division truncates toward zero, also for a negative difference.
  return {(screen.width - window.width) / 2, (screen.height - window.height) / 2};
}

bool startUp(Shell& shell) {
  shell.icon = shell.platform.loadIcon(kIconId);
  if (!shell.icon || !registerClasses(shell)) {
    return false;
  }
  // Each step runs only if the one before succeeded, so pictures and controls are never made
  // without a window.
  const bool made = createMainWindow(shell) && loadPictures(shell) && createPictureControls(shell);
  if (!made) {
    // Nothing half-built stays on screen.
    shell.platform.destroyWindow(shell.mainWindow);
    shell.mainWindow = {};
    return false;
  }
  shell.platform.showWindow(shell.mainWindow, SW_SHOWNORMAL);
  setBackground(shell, 1);
  return true;
}

// Takes 1 for the Idle picture and 2 for the work screen's; other values leave the current picture
// in place.
void setBackground(Shell& shell, int which) {
  if (which == 1) {
    (void)shell.platform.setImage(shell.background, shell.intro);
  } else if (which == 2) {
    (void)shell.platform.setImage(shell.background, shell.intro2);
  }
}

// Without a path the program stays Idle. An unusable path is still handed on, so that
// openHandedArchive can show its box.
void openCommandLineFile(Shell& shell) {
  if (const std::optional<HandedPath> file = shell.platform.commandLinePath()) {
    openHandedArchive(shell, *file);
  }
}

// The failure box has no owner because startUp leaves no main window behind. Otherwise the result
// is that of the message loop.
int runProgram(platform::Platform& platform) {
  Shell shell(platform);
  if (!startUp(shell)) {
    (void)platform.messageBox({}, cannotStartText(), kAppTitle, kErrorBox);
    return 1;
  }
  openCommandLineFile(shell);
  return platform.runMessageLoop();
}

}  // namespace lundrove::shell
