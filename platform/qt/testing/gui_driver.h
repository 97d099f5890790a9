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
  // dialog and confirms it, as the Enter key would.
  void answerNextFileDialog(std::string utf8Path);
  // Cancels the next file dialog.
  void cancelNextFileDialog();
  // How many scheduled answers are still waiting for their box or dialog.
  [[nodiscard]] std::size_t pendingAnswers() const;

  // Every box and file dialog answered so far, in order.
  [[nodiscard]] const std::vector<BoxInfo>& boxesSeen() const;
  [[nodiscard]] const std::vector<FileDialogInfo>& fileDialogsSeen() const;

  // --- What is open now ---

  [[nodiscard]] std::optional<BoxInfo> openBox() const;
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
  // Replaces the text of an edit control as typing would (UTF-8).
  bool typeText(WindowHandle edit, std::string_view utf8Text);
  // Presses a key with its modifiers ("Ctrl+O", as Qt writes keys) in the
  // window, which is made the active one first, as the keyboard would: to
  // the control with the focus, else the window itself.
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
