#pragma once

// The Qt backend's class. Internal to platform/qt/ and its test driver;
// everyone else uses the Platform contract.

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QShortcut>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/checked_platform.h"
#include "platform/platform.h"
#include "platform/res/resource_file.h"
#include "platform/res/resource_templates.h"

class QAction;
class QEventLoop;
class QListWidget;
class QMenuBar;
class QWidget;

namespace lundrove::platform::qt {

// Classic frame metrics: a top-level window's outer size is its client size
// plus these bands.
inline constexpr int kFrameBorder = 3;   // left, right and bottom
inline constexpr int kCaptionBand = 18;  // caption including the top edge
inline constexpr int kMenuBarHeight = 19;

class QtPlatform final : public CheckedPlatform {
 public:
  // `commandLinePath` is what commandLinePath() gives.
  QtPlatform(std::optional<res::ResourceFile> resources, std::optional<HandedPath> commandLinePath);
  ~QtPlatform() override;

  Size screenSize() const override;

  MenuHandle loadMenu(std::uint16_t templateId) override;
  int menuItemState(MenuHandle menu, std::uint32_t id) const override;
  BitmapHandle loadBitmap(std::string_view name) override;
  std::optional<Size> bitmapSize(BitmapHandle bitmap) const override;
  IconHandle loadIcon(std::uint16_t groupId) override;
  AcceleratorHandle loadAccelerators(std::uint16_t templateId) override;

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

  // For the test driver: the widget of a live window (the top-level frame or
  // the control), the live top-level windows and dialogs, the menu action of
  // an item attached to a window.
  [[nodiscard]] QWidget* widget(WindowHandle window) const;
  [[nodiscard]] std::vector<WindowHandle> topLevelWindows() const;
  [[nodiscard]] QAction* menuAction(WindowHandle window, std::uint32_t id) const;
  [[nodiscard]] QWidget* clientWidget(WindowHandle window) const;
  // The program that opens a file in the text editor instead of the
  // desktop's opener ("xdg-open"; none on the offscreen platform, which has
  // no desktop).
  void setTextEditorOpener(const QString& program) { editorOpener_ = program; }

 private:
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
    WindowKind kind = WindowKind::TopLevel;
    QPointer<QWidget> widget;  // top-level frame or the control itself
    QPointer<QWidget> client;  // where children go; the control itself for controls
    WindowProcedure procedure;
    WindowHandle parent;  // parent of a child, owner of a top-level window
    std::uint32_t id = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::string text;  // caption or control text (edits read their widget)
    BitmapHandle image;
    MenuHandle menu;
    std::vector<QPointer<QShortcut>> shortcuts;  // the keys of setAccelerators
  };
  struct MenuEntry {
    QPointer<QMenuBar> bar;
    std::map<std::uint32_t, QPointer<QAction>> actions;
    WindowHandle attachedTo;
  };

  WindowEntry* find(WindowHandle window);
  const WindowEntry* find(WindowHandle window) const;
  // The entry of a window the checks found live.
  WindowEntry& live(WindowHandle window) { return *find(window); }
  const WindowEntry& live(WindowHandle window) const { return *find(window); }
  // The widget of a list box the checks found live.
  QListWidget& listWidget(WindowHandle list) const;
  WindowHandle addWindow(WindowEntry entry);
  std::intptr_t deliver(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                        std::intptr_t lParam);

  WindowHandle makeControl(WindowKind kind, const WindowParams& params, const QFont* font);
  void layoutFrame(WindowEntry& entry);
  void deliverDrop(WindowHandle window, std::vector<HandedPath> paths);
  [[nodiscard]] bool menuItemGrayed(WindowHandle window, std::uint32_t id) const;
  FileDialogResult runFileDialog(const FileDialogRequest& request, bool save);
  // Runs the loop of a box or file dialog until it is ended or a quit is
  // asked; whether it was ended (false: the quit ended it).
  bool waitForAnswer(QEventLoop& loop);
  [[nodiscard]] const res::ResourceEntry* resource(std::uint16_t type, std::uint16_t number) const;

  std::optional<res::ResourceFile> resources_;
  std::map<std::uint32_t, WindowEntry> windows_;
  std::map<std::uint32_t, MenuEntry> menus_;
  std::map<std::uint32_t, QImage> bitmaps_;
  std::map<std::uint32_t, QIcon> icons_;
  std::map<std::uint32_t, std::vector<res::Accelerator>> accelerators_;
  std::map<std::uint32_t, std::vector<HandedPath>> drops_;  // while WM_DROPFILES is handled
  std::optional<HandedPath> commandLinePath_;
  std::vector<QPointer<QWidget>> doomed_;  // destroyed windows awaiting deletion
  std::optional<QString> editorOpener_;
  // What the openers' ends are told to while the platform lives.
  std::unique_ptr<QObject> openerWatch_ = std::make_unique<QObject>();
  std::uint32_t nextWindow_ = 1;
  std::uint32_t nextMenu_ = 1;
  std::uint32_t nextBitmap_ = 1;
  std::uint32_t nextIcon_ = 1;
  std::uint32_t nextAccelerator_ = 1;
  std::uint32_t nextDrop_ = 1;
  QEventLoop* mainLoop_ = nullptr;
  // The loops of the boxes and file dialogs waiting for an answer, innermost
  // last: a quit ends them all.
  std::vector<QEventLoop*> waitingLoops_;
  int repaintFlushes_ = 0;  // inside a repaint's flush of pending events
  bool quitPending_ = false;
  int quitCode_ = 0;
};

}  // namespace lundrove::platform::qt
