#pragma once

// The Win32 backend's class. Internal to platform/win32/ and its tests;
// everyone else uses the Platform contract.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_api.h"

namespace lundrove::platform::win32 {

enum class WindowKind : std::uint8_t { TopLevel, Dialog, Static, Edit, ListBox, Button };

// The control kind of a control class name ("STATIC", "EDIT", "LISTBOX",
// "BUTTON", any case); nullopt for other names.
[[nodiscard]] std::optional<WindowKind> controlKindOf(std::string_view className);

// A path the desktop handed over (the command line, a drop), made absolute
// against the current folder and converted to Windows-1252.
[[nodiscard]] HandedPath handedPath(const std::wstring& path);
// The first word after the program's name on its command line; nullopt
// when there is none.
[[nodiscard]] std::optional<HandedPath> readCommandLinePath();

class Win32Platform final : public Platform {
 public:
  Win32Platform(HINSTANCE instance, std::optional<HandedPath> commandLinePath);
  ~Win32Platform() override;

  bool registerClass(const WindowClass& windowClass) override;
  WindowHandle createWindow(const WindowParams& params) override;
  bool destroyWindow(WindowHandle window) override;
  bool isWindow(WindowHandle window) const override;
  void showWindow(WindowHandle window, int command) override;
  bool isWindowVisible(WindowHandle window) const override;
  void updateWindow(WindowHandle window) override;

  bool setWindowText(WindowHandle window, std::string_view text) override;
  TextResult getWindowText(WindowHandle window) const override;
  std::optional<Rect> getWindowRect(WindowHandle window) const override;
  std::optional<Size> clientSize(WindowHandle window) const override;
  void setFocus(WindowHandle window) override;
  Size screenSize() const override;
  void setDefaultGuiFont(WindowHandle control) override;

  BitmapHandle setImage(WindowHandle control, BitmapHandle bitmap) override;
  BitmapHandle image(WindowHandle control) const override;

  void listReset(WindowHandle list) override;
  int listAdd(WindowHandle list, std::string_view text) override;
  int listInsert(WindowHandle list, int index, std::string_view text) override;
  int listDelete(WindowHandle list, int index) override;
  int listSelection(WindowHandle list) const override;
  bool listSetSelection(WindowHandle list, int index) override;
  int listCount(WindowHandle list) const override;
  std::optional<std::string> listText(WindowHandle list, int index) const override;

  MenuHandle loadMenu(std::uint16_t templateId) override;
  bool setMenu(WindowHandle window, MenuHandle menu) override;
  int enableMenuItem(MenuHandle menu, std::uint32_t id, std::uint32_t state) override;
  int menuItemState(MenuHandle menu, std::uint32_t id) const override;
  AcceleratorHandle loadAccelerators(std::uint16_t templateId) override;
  bool setAccelerators(WindowHandle window, AcceleratorHandle table) override;
  BitmapHandle loadBitmap(std::string_view name) override;
  std::optional<Size> bitmapSize(BitmapHandle bitmap) const override;
  IconHandle loadIcon(std::uint16_t groupId) override;

  int messageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                 std::uint32_t type) override;
  FileDialogResult getOpenFileName(const FileDialogRequest& request) override;
  FileDialogResult getSaveFileName(const FileDialogRequest& request) override;
  WindowHandle createDialog(std::uint16_t templateId, WindowHandle parent,
                            WindowProcedure procedure) override;
  WindowHandle dialogItem(WindowHandle dialog, std::uint32_t id) const override;
  TextResult getDialogItemText(WindowHandle dialog, std::uint32_t id) const override;
  bool setDialogItemText(WindowHandle dialog, std::uint32_t id, std::string_view text) override;

  void setAccessibleName(WindowHandle control, std::string_view name) override;
  bool setAccessibleValue(WindowHandle control, std::string_view value) override;

  std::optional<HandedPath> commandLinePath() const override;
  bool acceptDroppedFiles(WindowHandle window, bool accept) override;
  std::vector<HandedPath> droppedFiles(DropHandle drop) const override;
  bool setCurrentFolderOf(std::string_view path) override;

  void sleep(std::uint32_t milliseconds) override;
  bool openInTextEditor(std::string_view path, std::function<void()> failedLater) override;
  int runMessageLoop() override;
  void postQuitMessage(int code) override;

  // For the tests: the system window of a live handle (nullptr when dead),
  // and the handle of a system window (none when the backend does not know
  // it).
  [[nodiscard]] HWND hwnd(WindowHandle window) const;
  [[nodiscard]] WindowHandle handleOf(HWND window) const;

 private:
  using Clock = std::chrono::steady_clock;

  struct WindowEntry {
    HWND hwnd = nullptr;
    WindowKind kind = WindowKind::TopLevel;
    WindowProcedure procedure;
    std::uint32_t style = 0;
    BitmapHandle image;
    AcceleratorHandle accelerators;  // the keys of a top-level window
    // A picture control without a picture is kept off the screen, so that
    // what lies under it shows; `shown` is what the caller asked for.
    bool picture = false;
    bool shown = false;
    bool repaintPending = false;
    Clock::time_point lastRepaint{};
  };
  struct MenuEntry {
    HMENU menu = nullptr;
    WindowHandle attachedTo;
    bool dead = false;  // destroyed with the window it was attached to
  };
  struct IconEntry {
    HICON big = nullptr;
    HICON little = nullptr;
  };

  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  WindowEntry* find(WindowHandle window);
  const WindowEntry* find(WindowHandle window) const;
  const WindowEntry* findControl(WindowHandle window, WindowKind kind) const;
  WindowHandle addWindow(WindowEntry entry) const;
  // The handle of a window the system made (a dialog's controls), made on
  // first use; none for a null window.
  WindowHandle adopt(HWND child) const;
  // Forgets the window and every window inside it or owned by it.
  void forget(HWND window);
  std::intptr_t deliver(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                        std::intptr_t lParam);
  // WM_COMMAND's lParam, a control's system window, as the control's handle.
  std::intptr_t commandSource(LPARAM lParam) const;

  WindowHandle createTopLevel(const WindowParams& params, const WindowClass& windowClass);
  WindowHandle createControl(WindowKind kind, const WindowParams& params);
  // Puts a picture control on the screen when it is shown and has a picture.
  static void placePicture(const WindowEntry& entry);
  void repaintNow(WindowEntry& entry);
  // Hands a drop to the window's procedure; the drop is gone afterwards.
  void deliverDrop(WindowHandle window, HDROP drop);
  // Sends the command of a menu key pressed in a window that has keys;
  // whether the key was one.
  bool translateKey(MSG& message);
  // Looks at the message queue without taking anything from it: the system
  // may carry what was painted to the screen only then, and a program that
  // never looks is taken for hung. No input is handled, no command runs.
  static void lookAtQueue();
  void flushPendingRepaints();
  FileDialogResult runFileDialog(const FileDialogRequest& request, bool save);

  HINSTANCE instance_;
  // A quit was asked and the loop has not ended yet: the system's boxes and
  // file dialogs end on the quit message, and no other opens.
  bool quitPending_ = false;
  std::map<std::string, WindowClass> classes_;  // by upper-case name
  // Mutable: a dialog's controls get their handles when first asked for.
  mutable std::map<std::uint32_t, WindowEntry> windows_;
  mutable std::map<HWND, std::uint32_t> byHwnd_;
  std::map<std::uint32_t, MenuEntry> menus_;
  std::map<std::uint32_t, HBITMAP> bitmaps_;
  std::map<std::uint32_t, IconEntry> icons_;
  std::map<std::uint32_t, HACCEL> accelerators_;
  std::map<std::uint32_t, HDROP> drops_;  // while their WM_DROPFILES is handled
  std::optional<HandedPath> commandLinePath_;
  mutable std::uint32_t nextWindow_ = 1;
  std::uint32_t nextMenu_ = 1;
  std::uint32_t nextBitmap_ = 1;
  std::uint32_t nextIcon_ = 1;
  std::uint32_t nextAccelerators_ = 1;
  std::uint32_t nextDrop_ = 1;
};

}  // namespace lundrove::platform::win32
