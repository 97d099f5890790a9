#pragma once

// The platform layer: the windows, controls, menus, boxes, file dialogs and
// process services the shell uses, as one table of operations. A backend
// (Qt 6 Widgets, Win32) implements it; nothing above this header knows which.
//
// Each backend derives from CheckedPlatform (platform/checked_platform.h),
// which answers for dead and unsuited handles and checks the class names;
// the decorators of the tests derive from ForwardingPlatform
// (platform/forwarding_platform.h). An operation added here is written in
// both backends and forwarded there; one that takes a window is also
// checked in CheckedPlatform, which hands the backends its do* form; and
// tests/platform/contract/ gets its row.
//
// Conventions of every operation:
// - Texts are Windows-1252 bytes, both ways. The backend converts them for
//   the screen. Every byte shows: the five bytes without a character appear
//   as the control characters of the same value, so a text set on a window
//   always reads back unchanged.
// - Paths (file dialogs, handed paths, the path calls) are the system's own
//   (system/system_path.h: UTF-8, any character the system takes), of at
//   most kMaxTextLength characters as a 260-character buffer holds them.
// - Handles are small numbers that are never reused; 0 means none. Using a
//   handle whose window, menu or picture no longer exists is harmless: each
//   operation says what it does then (false, empty, -1, nothing).
// - Everything runs on the one thread that created the platform.
// - Style bits, messages and results are the numbers of
//   platform/win32_constants.h.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32_constants.h"

namespace lundrove::platform {

// A typed handle: a number that is never given out twice; 0 is none.
template <typename Tag>
struct Handle {
  std::uint32_t value = 0;
  [[nodiscard]] explicit operator bool() const { return value != 0; }
  friend bool operator==(Handle, Handle) = default;
};

struct WindowTag;
struct MenuTag;
struct BitmapTag;
struct IconTag;
struct AcceleratorTag;
struct DropTag;
using WindowHandle = Handle<WindowTag>;  // top-level window, control or dialog
using MenuHandle = Handle<MenuTag>;
using BitmapHandle = Handle<BitmapTag>;
using IconHandle = Handle<IconTag>;
using AcceleratorHandle = Handle<AcceleratorTag>;  // a table of keys for menu commands
using DropHandle = Handle<DropTag>;                // the files of one drop (WM_DROPFILES)

// The drop handle that WM_DROPFILES carries in its wParam.
[[nodiscard]] constexpr DropHandle dropFromWParam(std::uintptr_t wParam) {
  return DropHandle{static_cast<std::uint32_t>(wParam)};
}

// A window's procedure: receives WM_COMMAND, WM_CLOSE, WM_DESTROY,
// WM_DROPFILES (acceptDroppedFiles) and, for a dialog, WM_INITDIALOG. The
// result matters only for WM_INITDIALOG (non-zero: give the focus to the
// first tab-stop control). The layer takes no default action for any
// message: in particular WM_CLOSE never closes a window.
using WindowProcedure = std::function<std::intptr_t(WindowHandle window, std::uint32_t message,
                                                    std::uintptr_t wParam, std::intptr_t lParam)>;

// A rectangle in pixels; right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  [[nodiscard]] int width() const { return right - left; }
  [[nodiscard]] int height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A window class registered by the shell.
struct WindowClass {
  std::string name;                        // compared without regard to ASCII case
  std::uint32_t style = 0;                 // CS_* bits
  WindowProcedure procedure;               // may be empty: every message is ignored
  IconHandle icon;                         // large and small icon; none allowed
  std::uint32_t cursor = IDC_ARROW;        // only IDC_ARROW exists
  std::uint32_t background = BLACK_BRUSH;  // BLACK_BRUSH or LTGRAY_BRUSH
};

// What createWindow makes. className is a registered class, or one of the
// control classes "STATIC", "EDIT", "LISTBOX", "BUTTON" (any case):
// - "STATIC": text (left-aligned, SS_CENTER centred) or, with SS_BITMAP, a
//   picture set by setImage (the control takes the picture's size);
// - "EDIT": one editable line, ES_AUTOHSCROLL; a sunken edge with
//   WS_EX_CLIENTEDGE, a thin one with WS_BORDER;
// - "LISTBOX": unsorted, single selection, vertical scroll bar (WS_VSCROLL)
//   when the lines do not fit; text is ignored;
// - "BUTTON": a push button; a click sends WM_COMMAND to the parent's
//   procedure with makeWParam(id, BN_CLICKED) and lParam the button's handle.
// Positions are pixels: a top-level window's outer rectangle in screen
// coordinates, a child's rectangle in its parent's client area.
struct WindowParams {
  std::uint32_t exStyle = 0;  // WS_EX_* bits
  std::string className;
  std::string text;         // caption or control text, Windows-1252
  std::uint32_t style = 0;  // WS_* and class-specific bits
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  WindowHandle parent;   // the parent of a WS_CHILD, else the owner
  std::uint32_t id = 0;  // a child's identifier
};

// The longest text read back from a window and the longest path a file
// dialog gives: what a 260-character buffer holds with its NUL (a path's
// characters counted as system::pathCharacters counts them).
inline constexpr std::size_t kMaxTextLength = 259;

// The result of reading a text back from a window.
enum class TextStatus : std::uint8_t {
  Ok,
  NoWindow,          // the handle names no live window
  NotRepresentable,  // the text holds a character Windows-1252 lacks (a path:
                     // one no file name has, half of a surrogate pair)
  TooLong,           // an edit line longer than 259 characters
};
struct TextResult {
  TextStatus status = TextStatus::NoWindow;
  std::string text;  // Windows-1252 (a path: the system's), at most 259
                     // characters; empty unless Ok
};

// An open or save file dialog.
struct FileDialogRequest {
  WindowHandle owner;             // disabled while the dialog is open; may be none
  std::string title;              // Windows-1252
  std::string filterDescription;  // e.g. "Fichier PAK (*.pak)"
  std::string filterPattern;      // e.g. "*.pak"; "*.*" matches every file
  std::string defaultExtension;   // added when the typed name has none, e.g. "txt"
  std::uint32_t flags = 0;        // OFN_* bits
  bool wantTitle = false;         // fill FileDialogResult::title as well
};

enum class FileDialogOutcome : std::uint8_t {
  Confirmed,
  Cancelled,
  // The user chose a file whose path is longer than 259 characters or has
  // no text of the system; the shell tells the user.
  Refused,
};

struct FileDialogResult {
  FileDialogOutcome outcome = FileDialogOutcome::Cancelled;
  std::string path;   // full path, the system's; empty unless Confirmed
  std::string title;  // last part of the path with its extension (the
                      // system's); when asked
};

// A path the desktop handed over (the command line, a drop), as a path of
// the system.
enum class PathStatus : std::uint8_t {
  Ok,
  NotRepresentable,  // bytes or units no path text of the system has
  TooLong,           // longer than 259 characters
};
struct HandedPath {
  PathStatus status = PathStatus::Ok;
  std::string path;   // absolute, the system's; empty unless Ok
  std::string shown;  // for boxes: the path, "?" for each character it cannot show
  friend bool operator==(const HandedPath&, const HandedPath&) = default;
};

// The table of operations.
class Platform {
 public:
  Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  virtual ~Platform() = default;

  // --- Classes and windows ---

  // Registers a window class; false when the name is empty or taken.
  [[nodiscard]] virtual bool registerClass(const WindowClass& windowClass) = 0;

  // Creates a top-level window of a registered class, or a child control
  // (WS_CHILD, parent required). A top-level window is given a fixed outer
  // size; its caption has a close box only with WS_SYSMENU, a minimize box
  // only with WS_MINIMIZEBOX, a maximize box and sizing border only with
  // WS_MAXIMIZEBOX / WS_THICKFRAME. Visible at once with WS_VISIBLE. With
  // WS_EX_TOOLWINDOW it is a tool window of its owner (params.parent): kept
  // over the owner, with no taskbar entry of its own. A window whose class
  // has no icon shows none (not its owner's).
  // Returns none when the class is unknown or a child has no live parent.
  [[nodiscard]] virtual WindowHandle createWindow(const WindowParams& params) = 0;

  // Destroys a window, the windows it owns and its children: WM_DESTROY goes
  // to the owned windows first, then to the window itself. Its handles are
  // dead at once. False when the handle was already dead.
  virtual bool destroyWindow(WindowHandle window) = 0;

  // Whether the handle names a live window.
  [[nodiscard]] virtual bool isWindow(WindowHandle window) const = 0;

  // SW_SHOWNORMAL / SW_SHOW shows, SW_HIDE hides. Does nothing on a dead handle.
  virtual void showWindow(WindowHandle window, int command) = 0;

  // Whether the window and every window it sits in are shown; false when dead.
  [[nodiscard]] virtual bool isWindowVisible(WindowHandle window) const = 0;

  // Paints the window at once, even when no message loop runs. Paced to about
  // 60 a second per window: a repaint that comes too soon is left pending and
  // carried out by the next one due or by sleep(). Nothing on a dead handle.
  virtual void updateWindow(WindowHandle window) = 0;

  // --- Window data ---

  // Sets the caption or control text (a static control draws "&x" as a
  // mnemonic unless SS_NOPREFIX). False when the handle is dead.
  virtual bool setWindowText(WindowHandle window, std::string_view text) = 0;

  // The caption or control text, cut to 259 characters as a 260-byte buffer
  // would. A list box has no text (empty). An edit line is never cut: one
  // longer than 259 characters is TooLong, one the user typed a character
  // into that Windows-1252 lacks is NotRepresentable (so a path is never
  // silently shortened into another path).
  [[nodiscard]] virtual TextResult getWindowText(WindowHandle window) const = 0;

  // An edit line's text as a path of the system, any character it takes:
  // never cut, TooLong past 259 characters, NotRepresentable only for what
  // no path text has (half of a surrogate pair). Anything but an edit line
  // reads as getWindowText would, converted. NoWindow on a dead handle.
  [[nodiscard]] virtual TextResult getWindowPath(WindowHandle window) const = 0;
  // Sets a control's text to a path of the system. False when the handle is
  // dead or the path has no text to show (no UTF-8).
  virtual bool setWindowPath(WindowHandle window, std::string_view path) = 0;

  // The outer rectangle in screen coordinates; nullopt when dead.
  [[nodiscard]] virtual std::optional<Rect> getWindowRect(WindowHandle window) const = 0;

  // The client area's size; nullopt when dead.
  [[nodiscard]] virtual std::optional<Size> clientSize(WindowHandle window) const = 0;

  // Gives the keyboard focus to the window. Nothing on a dead handle.
  virtual void setFocus(WindowHandle window) = 0;

  // The screen size in pixels (SM_CXSCREEN, SM_CYSCREEN).
  [[nodiscard]] virtual Size screenSize() const = 0;

  // Gives the control the default GUI font and redraws it. Nothing when dead.
  virtual void setDefaultGuiFont(WindowHandle control) = 0;

  // --- Pictures on static controls (SS_BITMAP) ---

  // Shows the bitmap in the control; a none bitmap removes the picture.
  // Returns the picture shown before (none if none). Nothing when the control
  // is dead or is not a static; a dead bitmap removes the picture.
  virtual BitmapHandle setImage(WindowHandle control, BitmapHandle bitmap) = 0;

  // The bitmap the control shows; none when none or dead.
  [[nodiscard]] virtual BitmapHandle image(WindowHandle control) const = 0;

  // --- List boxes ---

  // Removes every line. Nothing on a dead handle.
  virtual void listReset(WindowHandle list) = 0;
  // Appends a line; its index, or LB_ERR (-1) when dead.
  virtual int listAdd(WindowHandle list, std::string_view text) = 0;
  // Inserts a line at index (-1 appends); its index, or LB_ERR when dead or
  // out of range.
  virtual int listInsert(WindowHandle list, int index, std::string_view text) = 0;
  // Deletes the line at index; the number of lines left, or LB_ERR.
  virtual int listDelete(WindowHandle list, int index) = 0;
  // The selected line, or -1 when none or dead.
  [[nodiscard]] virtual int listSelection(WindowHandle list) const = 0;
  // Selects the line (-1 clears the selection); false when dead or out of
  // range (the selection is then cleared, as the system does).
  virtual bool listSetSelection(WindowHandle list, int index) = 0;
  // The number of lines, or LB_ERR when dead.
  [[nodiscard]] virtual int listCount(WindowHandle list) const = 0;
  // The text of a line; nullopt when dead or out of range.
  [[nodiscard]] virtual std::optional<std::string> listText(WindowHandle list, int index) const = 0;

  // --- Resources: menus, bitmaps, icon ---

  // Builds a menu from the program's menu template; none when absent.
  [[nodiscard]] virtual MenuHandle loadMenu(std::uint16_t templateId) = 0;
  // Attaches the menu to a top-level window: its bar takes the top of the
  // outer rectangle, which keeps its size. False when either is dead or the
  // menu is attached elsewhere. Items send WM_COMMAND (id, lParam 0) to the
  // window's procedure.
  virtual bool setMenu(WindowHandle window, MenuHandle menu) = 0;
  // MF_ENABLED or MF_GRAYED (MF_DISABLED also grays) on the item with this
  // command identifier; returns its previous state, or -1 when the menu is
  // dead or has no such item.
  virtual int enableMenuItem(MenuHandle menu, std::uint32_t id, std::uint32_t state) = 0;
  // MF_ENABLED or MF_GRAYED for the item, or -1 as above.
  [[nodiscard]] virtual int menuItemState(MenuHandle menu, std::uint32_t id) const = 0;

  // An accelerator table of the program's resources: keys that send menu
  // commands. None when absent or invalid, or when an entry is not a virtual
  // key (the letters A-Z, the digits 0-9 and F1-F12 with any of Ctrl, Shift
  // and Alt are the keys every backend takes).
  [[nodiscard]] virtual AcceleratorHandle loadAccelerators(std::uint16_t templateId) = 0;
  // Gives a top-level window the keys of the table; none takes them away.
  // While the keyboard focus is in the window or one of its controls, a key
  // of the table sends WM_COMMAND (makeWParam(id, 1), lParam 0) to the
  // window's procedure, unless the window's menu has an item with that
  // identifier and the item is grayed. Keys pressed in other windows (boxes,
  // dialogs) are never translated. False when the window is dead or not a
  // top-level window, or the table is dead.
  virtual bool setAccelerators(WindowHandle window, AcceleratorHandle table) = 0;

  // A bitmap resource by name (e.g. "INTRO"); none when absent or invalid.
  [[nodiscard]] virtual BitmapHandle loadBitmap(std::string_view name) = 0;
  // The size of a loaded bitmap; nullopt when none.
  [[nodiscard]] virtual std::optional<Size> bitmapSize(BitmapHandle bitmap) const = 0;
  // A group icon resource by number; none when absent or invalid.
  [[nodiscard]] virtual IconHandle loadIcon(std::uint16_t groupId) = 0;

  // --- Boxes and dialogs ---

  // Shows a message box and waits, running its own loop, until a button is
  // pressed. The box does not block other windows (not even its owner): their
  // commands are delivered meanwhile. Buttons from the MB_ type bits ("OK",
  // "Annuler", "&Oui", "&Non", ...), icon from the MB_ICON bits. Returns
  // IDOK, IDCANCEL, IDYES, IDNO, ...; 0 when the owner was destroyed while
  // the box was open (the box goes with it), and when a quit ended it (see
  // postQuitMessage). Text and caption are shown as plain text, never as
  // markup.
  [[nodiscard]] virtual int messageBox(WindowHandle owner, std::string_view text,
                                       std::string_view caption, std::uint32_t type) = 0;

  // The standard open and save dialogs, in French. Without OFN_FILEMUSTEXIST
  // the open dialog accepts a name that does not exist; OFN_PATHMUSTEXIST
  // requires its folder; OFN_OVERWRITEPROMPT asks before a save dialog picks
  // an existing file. A confirmed dialog makes the chosen file's folder the
  // process's current folder unless OFN_NOCHANGEDIR is given.
  [[nodiscard]] virtual FileDialogResult getOpenFileName(const FileDialogRequest& request) = 0;
  [[nodiscard]] virtual FileDialogResult getSaveFileName(const FileDialogRequest& request) = 0;

  // Creates a modeless dialog from the program's dialog template, shown at
  // once when the template has WS_VISIBLE, centred on the screen's work area
  // with DS_CENTER. The procedure gets WM_INITDIALOG before the dialog shows,
  // then WM_COMMAND from its buttons and WM_CLOSE from its close box; remove
  // it with destroyWindow. parent may be none. None when the template is
  // absent or invalid.
  [[nodiscard]] virtual WindowHandle createDialog(std::uint16_t templateId, WindowHandle parent,
                                                  WindowProcedure procedure) = 0;
  // The control with this identifier in a dialog (or any window); none when
  // absent or dead.
  [[nodiscard]] virtual WindowHandle dialogItem(WindowHandle dialog, std::uint32_t id) const = 0;
  // The text of a dialog's control, as getWindowText.
  [[nodiscard]] virtual TextResult getDialogItemText(WindowHandle dialog,
                                                     std::uint32_t id) const = 0;
  // Sets the text of a dialog's control, as setWindowText.
  virtual bool setDialogItemText(WindowHandle dialog, std::uint32_t id, std::string_view text) = 0;

  // --- Files handed over by the desktop ---

  // The first word after the program's name on its command line, as a path
  // made absolute against the current folder the program started in;
  // nullopt when there is no such word. Later words are never read, and no
  // word reaches the toolkit: none of them changes how the program runs.
  [[nodiscard]] virtual std::optional<HandedPath> commandLinePath() const = 0;

  // Whether files dropped on the top-level window (its controls included)
  // reach it. A window that takes them receives, for each drop, once the
  // drag has ended, WM_DROPFILES with dropFromWParam(wParam) naming the
  // drop; droppedFiles reads it while that message is handled, and the drop
  // is gone when the procedure returns. The message comes from the message
  // loop (or a box's), never from inside updateWindow or sleep. Only drops
  // of files are taken, as a copy (never a move: the source keeps its
  // files), and none while a modal file dialog is open. False when the
  // window is dead or not a top-level window.
  virtual bool acceptDroppedFiles(WindowHandle window, bool accept) = 0;

  // The paths of a drop, in the order the desktop gave them; empty once the
  // drop is gone.
  [[nodiscard]] virtual std::vector<HandedPath> droppedFiles(DropHandle drop) const = 0;

  // Makes the folder that holds the file at `path` the process's current
  // folder, as a confirmed file dialog does (a path of the system). False,
  // the current folder kept, when that folder cannot be entered.
  virtual bool setCurrentFolderOf(std::string_view path) = 0;

  // --- Accessibility ---

  // The name a screen reader gives the control, for a control whose caption
  // is drawn in a picture rather than in a text of its own. Empty removes
  // it. Nothing on a dead handle.
  virtual void setAccessibleName(WindowHandle control, std::string_view name) = 0;
  // The value a screen reader reads after a static control's name: what the
  // control shows when it shows it in pictures (a count drawn in digit
  // glyphs) or in a changing line. Empty removes it. False when the handle
  // is dead or not a static control.
  virtual bool setAccessibleValue(WindowHandle control, std::string_view value) = 0;

  // --- Process ---

  // Waits, carrying out pending repaints first. No input is handled and no
  // command is delivered meanwhile.
  virtual void sleep(std::uint32_t milliseconds) = 0;

  // Opens the file (a path of the system, relative to the current folder or
  // absolute) in the desktop's default text editor without waiting; false
  // when it could not be started. When the desktop's opener
  // reports only later that no editor could be started (it ends with an
  // error), `failedLater` is called once, from the message loop or a box's,
  // and never once the platform is gone.
  [[nodiscard]] virtual bool openInTextEditor(std::string_view path,
                                              std::function<void()> failedLater) = 0;

  // Runs the message loop until postQuitMessage; returns its code. Returns at
  // once when a quit is already pending.
  [[nodiscard]] virtual int runMessageLoop() = 0;

  // Asks the message loop to end with this code once the current message is
  // handled. Every box and file dialog waiting for an answer ends at once,
  // unanswered (0, Cancelled), and none opens until the loop has ended: the
  // program ends whatever is open.
  virtual void postQuitMessage(int code) = 0;
};

}  // namespace lundrove::platform
