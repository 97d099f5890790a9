#pragma once

// Drives the Qt backend's real widgets from tests that do not include Qt:
// finds open boxes, file dialogs and dialogs, presses their buttons, clicks
// controls, triggers menu items and reads what is on screen.
//
// Boxes and file dialogs run their own loop, so a test schedules the answer
// before the blocking call; a polling timer carries the answers out as the
// boxes and dialogs appear: each open box takes the first waiting box answer,
// each open file dialog the first waiting file dialog answer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace lundrove::platform::qt {

// What a message box showed. Texts are Windows-1252.
struct BoxInfo {
  std::string caption;
  std::string text;
  std::uint32_t icon = 0;            // MB_ICONHAND, MB_ICONQUESTION, ... or 0
  std::vector<std::string> buttons;  // in order, e.g. "&Oui", "&Non"
};

// What a file dialog was set up with. Texts are UTF-8.
struct FileDialogInfo {
  std::string title;
  std::vector<std::string> nameFilters;  // as Qt holds them
  std::string defaultSuffix;
  bool save = false;
  bool confirmsOverwrite = false;
  bool fileMustExist = false;
  std::vector<std::string> buttons;  // push buttons shown, e.g. "&Enregistrer"
};

// A grabbed client area: 0xRRGGBB pixels, top row first.
struct ClientPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  [[nodiscard]] std::uint32_t at(int x, int y) const {
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)];
  }
};

// What a screen reader learns about a window or control. Texts are UTF-8.
struct AccessibleInfo {
  std::string role;  // e.g. "EditableText", "List", "StaticText", "Graphic"
  std::string name;
  std::string value;
  // The number of its value interface, which is what a screen reader on
  // the desktop's accessibility bus reads as its value; none without one.
  std::optional<double> currentValue;
};

// Where an open message box lies, in screen coordinates, and whether its
// text fits the label that shows it.
struct BoxLayout {
  Rect frame;            // the box with its caption and frame, as the desktop has it
  Rect screen;           // the screen's area for windows
  Rect label;            // the text
  int neededHeight = 0;  // the label's height for its text at its width
  int widestLine = 0;    // the widest line as laid out at the label's width
};

// How the desktop sees a top-level window.
struct DesktopWindowInfo {
  bool toolWindow = false;    // a tool window: no taskbar entry of its own
  WindowHandle transientFor;  // the window it is kept over; none when none
  bool hasIcon = false;
};

class GuiDriver {
 public:
  // The platform must be the Qt backend.
  explicit GuiDriver(Platform& platform);
  ~GuiDriver();
  GuiDriver(const GuiDriver&) = delete;
  GuiDriver& operator=(const GuiDriver&) = delete;

  // --- Scheduled answers, carried out in order within each kind ---

  // Presses the button with this text ("&Oui", "OK"; the "&" may be left out)
  // on the next message box that opens; whileOpen runs first, inside the
  // box's loop.
  void answerNextBox(std::string buttonText, std::function<void()> whileOpen = {});
  // Types the path (UTF-8, as the file system has it) into the next file
  // dialog and confirms it, as the Enter key would; whileOpen runs first.
  void answerNextFileDialog(std::string utf8Path, std::function<void()> whileOpen = {});
  // Cancels the next file dialog; whileOpen runs first.
  void cancelNextFileDialog(std::function<void()> whileOpen = {});
  // How many scheduled answers are still waiting for their box or dialog.
  [[nodiscard]] std::size_t pendingAnswers() const;

  // Every box and file dialog answered so far, in order.
  [[nodiscard]] const std::vector<BoxInfo>& boxesSeen() const;
  [[nodiscard]] const std::vector<FileDialogInfo>& fileDialogsSeen() const;

  // --- What is open now ---

  [[nodiscard]] std::optional<BoxInfo> openBox() const;
  // The open box's geometry; nullopt when none is open.
  [[nodiscard]] std::optional<BoxLayout> openBoxLayout() const;
  // The open box's text as a screen reader reads it (Windows-1252); empty
  // when none is open.
  [[nodiscard]] std::string openBoxSpokenText() const;
  // The open box's text as drawn; empty when none is open.
  [[nodiscard]] ClientPixels grabOpenBoxText() const;
  // The part of the open file dialog with this object name ("treeView",
  // "fileNameLabel", ...) as drawn; empty when none.
  [[nodiscard]] ClientPixels grabFileDialogPart(std::string_view objectName) const;
  // The cells of the open file dialog's detail view on the line of this file
  // name, as the accessibility tree gives them (UTF-8): name, size, type,
  // date. Empty when the line is not shown.
  [[nodiscard]] std::vector<std::string> fileDialogLine(std::string_view utf8Name) const;
  // Presses a button by text in the open box, file dialog or dialog.
  bool pressButton(std::string_view win1252Text);
  // The visible dialog with this caption (Windows-1252); none when none.
  [[nodiscard]] WindowHandle findDialog(std::string_view caption) const;

  // --- Windows and controls ---

  // Clicks the button with this identifier in the window, as the mouse would.
  bool clickControl(WindowHandle window, std::uint32_t id);
  // Chooses the menu item of the window's menu; false when absent or grayed.
  bool triggerMenuItem(WindowHandle window, std::uint32_t id);
  // Presses the window's close box.
  bool pressCloseBox(WindowHandle window);
  // Opens the popup menu at this position of the window's menu bar (0 is
  // the first) and draws it; false when absent.
  bool openMenuPopup(WindowHandle window, int position);
  // The open popup menu as drawn; empty when none. closeMenus closes it.
  [[nodiscard]] ClientPixels grabOpenMenu() const;
  void closeMenus();
  // A mouse click at a point of the control (pixels from its top-left
  // corner), as the user's pointer would give it.
  bool clickAt(WindowHandle control, int x, int y);
  // Replaces the text of an edit control as typing would (UTF-8).
  bool typeText(WindowHandle edit, std::string_view utf8Text);
  // Presses keys with their modifiers ("Ctrl+O", or "Down, Down" for several,
  // as Qt writes keys) in the window, which is made the active one first, as
  // the keyboard would: to the control with the focus, else the window
  // itself. A control's handle sends them to that control.
  bool pressKeys(WindowHandle window, std::string_view keys);
  // Drags files (UTF-8 paths) over the point of the window's client area
  // and drops them there, as a file manager would; `copyAllowed` false
  // offers a move only. Whether the drop was taken. What the window gets
  // from it comes later, from the event loop.
  bool dropFiles(WindowHandle window, int x, int y, const std::vector<std::string>& utf8Paths,
                 bool copyAllowed = true);
  // As dropFiles, with raw URLs ("https://...", "file:///...").
  bool dropUrls(WindowHandle window, int x, int y, const std::vector<std::string>& urls,
                bool copyAllowed = true);

  [[nodiscard]] bool hasCloseBox(WindowHandle window) const;
  [[nodiscard]] bool hasMinimizeBox(WindowHandle window) const;
  [[nodiscard]] bool hasMaximizeBox(WindowHandle window) const;
  [[nodiscard]] bool hasFixedSize(WindowHandle window) const;
  [[nodiscard]] bool hasFocus(WindowHandle control) const;
  // The control's rectangle in its parent's client area.
  [[nodiscard]] std::optional<Rect> controlRect(WindowHandle control) const;
  // The text the widget shows on screen (UTF-8).
  [[nodiscard]] std::string shownText(WindowHandle window) const;
  // The font family and point size the widget draws with.
  [[nodiscard]] std::pair<std::string, int> fontOf(WindowHandle window) const;
  // The client area as drawn now.
  [[nodiscard]] ClientPixels grabClient(WindowHandle window) const;
  // What a screen reader finds on the window or control.
  [[nodiscard]] AccessibleInfo accessibleOf(WindowHandle window) const;
  // How the desktop is told to treat the top-level window.
  [[nodiscard]] DesktopWindowInfo desktopInfo(WindowHandle window) const;

  // Makes this program (UTF-8 path) open files in the text editor, as the
  // desktop's opener would: it is given the file's absolute path.
  void useTextEditorOpener(std::string_view utf8Program);

  // Forces a dark palette on the application, as a dark desktop theme gives
  // it to every program at start-up: light text on dark faces in every role
  // and group. The next platform made starts over it.
  void forceDarkDesktopPalette();

  // Counts the paints the window (and its children) get from now on.
  void countPaints(WindowHandle window);
  [[nodiscard]] int paintCount(WindowHandle window) const;

  // Runs the action once, from the event loop, after this delay: for actions
  // that must happen while a loop of the platform runs.
  void runLater(int milliseconds, std::function<void()> action);

  // Processes events, deferred deletions included, for this long.
  void processEvents(int milliseconds);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lundrove::platform::qt
