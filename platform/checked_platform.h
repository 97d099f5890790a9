#pragma once

// The checks every backend shares, in front of it: which class names exist
// and what they make, which handles name a live window of the kind an
// operation takes, and what the operation gives back when one does not;
// and the pace of repaints, the same on every backend.
// A backend derives from CheckedPlatform and does the real work in the do*
// operations, which are called only once the checks have passed: with a
// live window of the kind the operation takes, a list index in range, a
// registered class.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace lundrove::platform {

enum class WindowKind : std::uint8_t { TopLevel, Dialog, Static, Edit, ListBox, Button };

// Whether windows of this kind have a frame of their own (not a control).
[[nodiscard]] constexpr bool isTopLevel(WindowKind kind) {
  return kind == WindowKind::TopLevel || kind == WindowKind::Dialog;
}

// The control kind of a control class name ("STATIC", "EDIT", "LISTBOX",
// "BUTTON", any case); nullopt for other names.
[[nodiscard]] std::optional<WindowKind> controlKindOf(std::string_view className);

// What the checks need to know of a live window.
struct LiveWindow {
  WindowKind kind = WindowKind::TopLevel;
  std::uint32_t style = 0;  // the style it was made with
};

class CheckedPlatform : public Platform {
 public:
  bool registerClass(const WindowClass& windowClass) final;
  WindowHandle createWindow(const WindowParams& params) final;
  bool destroyWindow(WindowHandle window) final;
  bool isWindow(WindowHandle window) const final;
  void showWindow(WindowHandle window, int command) final;
  bool isWindowVisible(WindowHandle window) const final;
  void updateWindow(WindowHandle window) final;

  bool setWindowText(WindowHandle window, std::string_view text) final;
  TextResult getWindowText(WindowHandle window) const final;
  TextResult getWindowPath(WindowHandle window) const final;
  bool setWindowPath(WindowHandle window, std::string_view path) final;
  std::optional<Rect> getWindowRect(WindowHandle window) const final;
  std::optional<Size> clientSize(WindowHandle window) const final;
  void setFocus(WindowHandle window) final;
  void setDefaultGuiFont(WindowHandle control) final;

  BitmapHandle setImage(WindowHandle control, BitmapHandle bitmap) final;
  BitmapHandle image(WindowHandle control) const final;

  void listReset(WindowHandle list) final;
  int listAdd(WindowHandle list, std::string_view text) final;
  int listInsert(WindowHandle list, int index, std::string_view text) final;
  int listDelete(WindowHandle list, int index) final;
  int listSelection(WindowHandle list) const final;
  bool listSetSelection(WindowHandle list, int index) final;
  int listCount(WindowHandle list) const final;
  std::optional<std::string> listText(WindowHandle list, int index) const final;

  bool setMenu(WindowHandle window, MenuHandle menu) final;
  int enableMenuItem(MenuHandle menu, std::uint32_t id, std::uint32_t state) final;
  bool setAccelerators(WindowHandle window, AcceleratorHandle table) final;

  WindowHandle createDialog(std::uint16_t templateId, WindowHandle parent,
                            WindowProcedure procedure) final;
  WindowHandle dialogItem(WindowHandle dialog, std::uint32_t id) const final;
  TextResult getDialogItemText(WindowHandle dialog, std::uint32_t id) const final;
  bool setDialogItemText(WindowHandle dialog, std::uint32_t id, std::string_view text) final;

  bool acceptDroppedFiles(WindowHandle window, bool accept) final;

  void setAccessibleName(WindowHandle control, std::string_view name) final;
  bool setAccessibleValue(WindowHandle control, std::string_view value) final;

 protected:
  // The window the handle names; nullopt when it names no live window (none,
  // never given out, destroyed, or gone with the system's window).
  [[nodiscard]] virtual std::optional<LiveWindow> liveWindow(WindowHandle window) const = 0;

  // Carries out the repaints updateWindow left pending, on the windows still
  // live; the backend's sleep() calls it first.
  void flushPendingRepaints();

  // The classes registered so far, by upper-case name.
  [[nodiscard]] const std::map<std::string, WindowClass>& registeredClasses() const {
    return classes_;
  }

  // --- The backend's work, on what the checks let through ---

  // Makes the class known to the system; false when the system refuses it.
  virtual bool doRegisterClass(const WindowClass& windowClass) = 0;
  // A top-level window of a registered class, without WS_CHILD; its owner,
  // if any, is live.
  virtual WindowHandle doCreateTopLevel(const WindowParams& params,
                                        const WindowClass& windowClass) = 0;
  // A control with WS_CHILD on a live parent.
  virtual WindowHandle doCreateControl(WindowKind kind, const WindowParams& params) = 0;
  virtual void doDestroyWindow(WindowHandle window) = 0;
  virtual void doShowWindow(WindowHandle window, int command) = 0;
  [[nodiscard]] virtual bool doIsWindowVisible(WindowHandle window) const = 0;
  // Paints the window and its controls at once, without a message loop;
  // called when a repaint is due.
  virtual void doUpdateWindow(WindowHandle window) = 0;

  virtual bool doSetWindowText(WindowHandle window, std::string_view text) = 0;
  // The whole text of a window that is not a list box, uncut; nullopt when
  // it holds a character Windows-1252 lacks.
  [[nodiscard]] virtual std::optional<std::string> doGetWindowText(WindowHandle window) const = 0;
  // The whole text of a window that is not a list box as a path of the
  // system (UTF-8), uncut, and its length in characters as a buffer of
  // UTF-16 units holds it; nullopt for what no path text holds (half of a
  // surrogate pair).
  struct PathText {
    std::string path;
    std::size_t characters = 0;
  };
  [[nodiscard]] virtual std::optional<PathText> doGetWindowPath(WindowHandle window) const = 0;
  // Shows the path (UTF-8) on an edit line, in Windows-1252 ("?" for what it
  // lacks) on other windows; false when it is no UTF-8 or holds a NUL.
  virtual bool doSetWindowPath(WindowHandle window, std::string_view path) = 0;
  [[nodiscard]] virtual std::optional<Rect> doGetWindowRect(WindowHandle window) const = 0;
  [[nodiscard]] virtual std::optional<Size> doClientSize(WindowHandle window) const = 0;
  virtual void doSetFocus(WindowHandle window) = 0;
  virtual void doSetDefaultGuiFont(WindowHandle control) = 0;

  // On a static control with SS_BITMAP; the bitmap may be none or dead.
  virtual BitmapHandle doSetImage(WindowHandle control, BitmapHandle bitmap) = 0;
  // On a static control.
  [[nodiscard]] virtual BitmapHandle doImage(WindowHandle control) const = 0;

  // On a list box. Indexes: doListInsert -1 (append) to the count,
  // doListDelete and doListText a line that exists, doListSelect -1 (none)
  // or a line that exists.
  virtual void doListReset(WindowHandle list) = 0;
  virtual int doListAdd(WindowHandle list, std::string_view text) = 0;
  virtual int doListInsert(WindowHandle list, int index, std::string_view text) = 0;
  virtual int doListDelete(WindowHandle list, int index) = 0;
  [[nodiscard]] virtual int doListSelection(WindowHandle list) const = 0;
  virtual void doListSelect(WindowHandle list, int index) = 0;
  [[nodiscard]] virtual int doListCount(WindowHandle list) const = 0;
  [[nodiscard]] virtual std::optional<std::string> doListText(WindowHandle list,
                                                              int index) const = 0;

  // On a top-level window (not a dialog); the menu or table is the
  // backend's to check.
  virtual bool doSetMenu(WindowHandle window, MenuHandle menu) = 0;
  // On an item menuItemState found.
  virtual void doSetMenuItemGrayed(MenuHandle menu, std::uint32_t id, bool grayed) = 0;
  virtual bool doSetAccelerators(WindowHandle window, AcceleratorHandle table) = 0;

  // The parent is none or live.
  virtual WindowHandle doCreateDialog(std::uint16_t templateId, WindowHandle parent,
                                      WindowProcedure procedure) = 0;
  // On a live window.
  [[nodiscard]] virtual WindowHandle doDialogItem(WindowHandle dialog, std::uint32_t id) const = 0;

  // On a top-level window (not a dialog).
  virtual void doAcceptDroppedFiles(WindowHandle window, bool accept) = 0;

  virtual void doSetAccessibleName(WindowHandle control, std::string_view name) = 0;
  // On a static control.
  virtual void doSetAccessibleValue(WindowHandle control, std::string_view value) = 0;

 private:
  using Clock = std::chrono::steady_clock;

  // Whether the handle names a live window of this kind.
  [[nodiscard]] bool isKind(WindowHandle window, WindowKind kind) const;
  void repaintNow(WindowHandle window);

  struct RepaintPace {
    bool pending = false;
    Clock::time_point last{};
  };

  std::map<std::string, WindowClass> classes_;     // by upper-case name
  std::map<std::uint32_t, RepaintPace> repaints_;  // of the live windows ever repainted
};

}  // namespace lundrove::platform
