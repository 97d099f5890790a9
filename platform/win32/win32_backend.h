#pragma once

// The Win32 backend's class. Internal to platform/win32/ and its tests;
// everyone else uses the Platform contract.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/checked_platform.h"
#include "platform/win32/win32_api.h"

namespace lundrove::platform::win32 {

// A path the desktop handed over (the command line, a drop), made absolute
// against the current folder and converted to Windows-1252.
[[nodiscard]] HandedPath handedPath(const std::wstring& path);
// The first word after the program's name on its command line; nullopt
// when there is none.
[[nodiscard]] std::optional<HandedPath> readCommandLinePath();
// Whether a command line holds anything after the program's name, the name
// read as CommandLineToArgvW reads it: when not, it has no other word, and
// the system's splitter (whose library is loaded on its first call) is not
// needed.
[[nodiscard]] bool wordsFollowProgramName(std::wstring_view commandLine);

class Win32Platform final : public CheckedPlatform {
 public:
  Win32Platform(HINSTANCE instance, std::optional<HandedPath> commandLinePath);
  ~Win32Platform() override;

  Size screenSize() const override;

  MenuHandle loadMenu(std::uint16_t templateId) override;
  int menuItemState(MenuHandle menu, std::uint32_t id) const override;
  AcceleratorHandle loadAccelerators(std::uint16_t templateId) override;
  BitmapHandle loadBitmap(std::string_view name) override;
  std::optional<Size> bitmapSize(BitmapHandle bitmap) const override;
  IconHandle loadIcon(std::uint16_t groupId) override;

  int messageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                 std::uint32_t type) override;
  FileDialogResult getOpenFileName(const FileDialogRequest& request) override;
  FileDialogResult getSaveFileName(const FileDialogRequest& request) override;

  std::optional<HandedPath> commandLinePath() const override;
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

  std::optional<LiveWindow> liveWindow(WindowHandle window) const override;

  bool doRegisterClass(const WindowClass& windowClass) override;
  WindowHandle doCreateTopLevel(const WindowParams& params,
                                const WindowClass& windowClass) override;
  WindowHandle doCreateControl(WindowKind kind, const WindowParams& params) override;
  void doDestroyWindow(WindowHandle window) override;
  void doShowWindow(WindowHandle window, int command) override;
  bool doIsWindowVisible(WindowHandle window) const override;
  void doUpdateWindow(WindowHandle window) override;

  bool doSetWindowText(WindowHandle window, std::string_view text) override;
  std::optional<std::string> doGetWindowText(WindowHandle window) const override;
  std::optional<PathText> doGetWindowPath(WindowHandle window) const override;
  bool doSetWindowPath(WindowHandle window, std::string_view path) override;
  std::optional<Rect> doGetWindowRect(WindowHandle window) const override;
  std::optional<Size> doClientSize(WindowHandle window) const override;
  void doSetFocus(WindowHandle window) override;
  void doSetDefaultGuiFont(WindowHandle control) override;

  BitmapHandle doSetImage(WindowHandle control, BitmapHandle bitmap) override;
  BitmapHandle doImage(WindowHandle control) const override;

  void doListReset(WindowHandle list) override;
  int doListAdd(WindowHandle list, std::string_view text) override;
  int doListInsert(WindowHandle list, int index, std::string_view text) override;
  int doListDelete(WindowHandle list, int index) override;
  int doListSelection(WindowHandle list) const override;
  void doListSelect(WindowHandle list, int index) override;
  int doListCount(WindowHandle list) const override;
  std::optional<std::string> doListText(WindowHandle list, int index) const override;

  bool doSetMenu(WindowHandle window, MenuHandle menu) override;
  void doSetMenuItemGrayed(MenuHandle menu, std::uint32_t id, bool grayed) override;
  bool doSetAccelerators(WindowHandle window, AcceleratorHandle table) override;

  WindowHandle doCreateDialog(std::uint16_t templateId, WindowHandle parent,
                              WindowProcedure procedure) override;
  WindowHandle doDialogItem(WindowHandle dialog, std::uint32_t id) const override;

  void doAcceptDroppedFiles(WindowHandle window, bool accept) override;

  void doSetAccessibleName(WindowHandle control, std::string_view name) override;
  void doSetAccessibleValue(WindowHandle control, std::string_view value) override;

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
  // The entry of a window the checks found live.
  WindowEntry& live(WindowHandle window) { return *find(window); }
  const WindowEntry& live(WindowHandle window) const { return *find(window); }
  // The system window of a list box the checks found live.
  HWND listWindow(WindowHandle list) const { return live(list).hwnd; }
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

  // Puts a picture control on the screen when it is shown and has a picture.
  static void placePicture(const WindowEntry& entry);
  // Hands a drop to the window's procedure; the drop is gone afterwards.
  void deliverDrop(WindowHandle window, HDROP drop);
  // Sends the command of a menu key pressed in a window that has keys;
  // whether the key was one.
  bool translateKey(MSG& message);
  // Looks at the message queue without taking anything from it: the system
  // may carry what was painted to the screen only then, and a program that
  // never looks is taken for hung. No input is handled, no command runs.
  static void lookAtQueue();
  FileDialogResult runFileDialog(const FileDialogRequest& request, bool save);

  HINSTANCE instance_;
  // A quit was asked and the loop has not ended yet: the system's boxes and
  // file dialogs end on the quit message, and no other opens.
  bool quitPending_ = false;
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
