// Windows and controls of the Qt backend: creation, destruction, showing,
// texts, geometry, focus, fonts, pictures and repaints.
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "platform/qt/qt_accessible.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_frame.h"
#include "platform/qt/qt_text.h"

namespace lundrove::platform::qt {
namespace {

// Keeps the table of windows and controls and carries out requests on the Qt widgets behind them.
// A top-level window is a frame with a client widget inside, which layoutFrame places below the
// menu bar; a control is one widget in both roles. Creation files an entry under a new number, and
// later calls find it by that handle. Clicks, closes and resizes come back through handlers that
// hold the handle and go on to deliver or layoutFrame. A window procedure may destroy windows, so
// destruction looks its entry up again after running one.
bool hasCaption(std::uint32_t style) {
  // An overlapped (not pop-up) window always gets a caption.
  return (style & WS_POPUP) == 0 || (style & WS_CAPTION) == WS_CAPTION;
}

// The bands between a top-level window's outer rectangle and its widget:
// the classic frame for a captioned window, none for a bare pop-up.
struct FrameBands {
  int border = 0;  // left, right and bottom
  int top = 0;     // caption including the top edge
};

// Creation subtracts these bands and doGetWindowRect adds them back, so both must take them from
// here for a window's rectangle to read back as it was set.
FrameBands frameBandsOf(std::uint32_t style) {
  return hasCaption(style) ? FrameBands{kFrameBorder, kCaptionBand} : FrameBands{};
}

QColor brushColour(std::uint32_t brush) {
  switch (brush) {
    case WHITE_BRUSH:
      return QColor(0xFF, 0xFF, 0xFF);
    case LTGRAY_BRUSH:
      return QColor(0xC0, 0xC0, 0xC0);
    case GRAY_BRUSH:
      return QColor(0x80, 0x80, 0x80);
    case DKGRAY_BRUSH:
      return QColor(0x40, 0x40, 0x40);
    default:
      return QColor(0, 0, 0);
  }
}

QString captionText(const QString& text) {
  // "[*]" is Qt's modified-mark placeholder; doubled it shows as itself.
  QString out = text;
  // "a[*]b" becomes "a[*][*]b", which Qt draws as "a[*]b".
  return out.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

// What a static control draws for its text: "&" marks a mnemonic unless
// SS_NOPREFIX.
QString staticText(std::uint32_t style, const QString& text) {
  return (style & SS_NOPREFIX) != 0 ? text : withoutMnemonics(text);
}

// A push button's text: "&x" underlines x, but no key presses the button.
// Qt would make Alt+x a shortcut of it; the system's buttons of a window
// (its main loop routes no dialog keys) have none.
void setButtonText(QPushButton& button, const QString& text) {
  button.setText(text);
  // This has to follow setText, which sets a shortcut from the "&" whenever the text changes.
  button.setShortcut(QKeySequence());
}

}  // namespace

QWidget* QtPlatform::widget(WindowHandle window) const {
  const WindowEntry* entry = find(window);
  return entry != nullptr ? entry->widget.data() : nullptr;
}

QWidget* QtPlatform::clientWidget(WindowHandle window) const {
  const WindowEntry* entry = find(window);
  return entry != nullptr ? entry->client.data() : nullptr;
}

std::vector<WindowHandle> QtPlatform::topLevelWindows() const {
  std::vector<WindowHandle> out;
  for (const auto& [value, entry] : windows_) {
    if (isTopLevel(entry.kind)) {
      out.push_back(WindowHandle{value});
    }
  }
  return out;
}

QtPlatform::WindowEntry* QtPlatform::find(WindowHandle window) {
  const auto it = windows_.find(window.value);
  // An entry whose widget Qt has already deleted counts as missing, so callers get no entry with a
  // dead widget.
  if (it == windows_.end() || it->second.widget.isNull()) {
    return nullptr;
  }
  return &it->second;
}

const QtPlatform::WindowEntry* QtPlatform::find(WindowHandle window) const {
  const auto it = windows_.find(window.value);
  if (it == windows_.end() || it->second.widget.isNull()) {
    return nullptr;
  }
  return &it->second;
}

std::optional<LiveWindow> QtPlatform::liveWindow(WindowHandle window) const {
  const WindowEntry* entry = find(window);
  if (entry == nullptr) {
    return std::nullopt;
  }
  return LiveWindow{entry->kind, entry->style};
}

WindowHandle QtPlatform::addWindow(WindowEntry entry) {
  // Numbers count up and are not handed out again, so an old handle does not reach a newer window.
  const WindowHandle handle{nextWindow_++};
  windows_.emplace(handle.value, std::move(entry));
  return handle;
}

std::intptr_t QtPlatform::deliver(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) {
  const WindowEntry* entry = find(window);
  // Controls are stored without a procedure, so a message to one of them ends here with 0.
  if (entry == nullptr || !entry->procedure) {
    return 0;
  }
  // A copy: the procedure may destroy its own window.
  const WindowProcedure procedure = entry->procedure;
  return procedure(window, message, wParam, lParam);
}

bool QtPlatform::doRegisterClass(const WindowClass&) {
  return true;  // the classes are the layer's own: nothing to tell Qt
}

WindowHandle QtPlatform::doCreateControl(WindowKind kind, const WindowParams& params) {
  return makeControl(kind, params, nullptr);
}

WindowHandle QtPlatform::doCreateTopLevel(const WindowParams& params,
                                          const WindowClass& windowClass) {
  // The owner becomes the Qt parent of the frame, though the frame remains a window of its own.
  QWidget* owner = params.parent ? live(params.parent).widget.data() : nullptr;
  // A tool window needs its owner to be kept over.
  Qt::WindowFlags flags =
      (params.exStyle & WS_EX_TOOLWINDOW) != 0 && owner != nullptr ? Qt::Tool : Qt::Window;
  if (hasCaption(params.style)) {
    // The customize hint switches off Qt's default title bar buttons, leaving those the style asks
    // for. Minimize and maximize buttons also need WS_SYSMENU.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((params.style & WS_SYSMENU) != 0) {
      flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if ((params.style & WS_MINIMIZEBOX) != 0)
        flags |= Qt::WindowMinimizeButtonHint;
      if ((params.style & WS_MAXIMIZEBOX) != 0)
        flags |= Qt::WindowMaximizeButtonHint;
    }
  } else {
    flags |= Qt::FramelessWindowHint;
  }
  auto* frame = new FrameWidget(owner, flags);
  frame->setWindowTitle(captionText(toQString(params.text)));
  // Set even when empty: an owned window would show its owner's icon.
  const auto icon = icons_.find(windowClass.icon.value);
  frame->setWindowIcon(icon != icons_.end() ? icon->second : QIcon());
  auto* client = new QWidget(frame);
  QPalette palette = client->palette();
  palette.setColor(QPalette::Window, brushColour(windowClass.background));
  client->setPalette(palette);
  // A child widget does not paint its own background by default; without this the brush colour
  // would not show.
  client->setAutoFillBackground(true);
  client->setCursor(Qt::ArrowCursor);

  WindowEntry entry;
  entry.kind = WindowKind::TopLevel;
  entry.widget = frame;
  entry.client = client;
  entry.procedure = windowClass.procedure;
  entry.parent = params.parent;
  entry.style = params.style;
  entry.exStyle = params.exStyle;
  entry.text = params.text;
  // The entry is filed before the handlers are set because they capture its handle.
  const WindowHandle handle = addWindow(std::move(entry));
  // Closing merely sends WM_CLOSE; whether the window is destroyed is up to its procedure.
  frame->setCloseRequest([this, handle] { deliver(handle, WM_CLOSE, 0, 0); });
  // The entry is looked up on each resize instead of being captured, since the window may have
  // been destroyed by then.
  frame->setResized([this, handle] {
    if (WindowEntry* resized = find(handle))
      layoutFrame(*resized);
  });

  const FrameBands bands = frameBandsOf(params.style);
  // The given size is the outer one and Qt's excludes the frame. With a border of 4 and a top of
  // 23, a 200 x 100 window would get a widget of 192 x 73. A window smaller than its bands gets 0.
  const int width = std::max(0, params.width - 2 * bands.border);
  const int height = std::max(0, params.height - bands.top - bands.border);
  frame->setGeometry(params.x + bands.border, params.y + bands.top, width, height);
  // Without a sizing border the user must not resize the window, so its minimum and maximum are
  // pinned to the computed size.
  if ((params.style & WS_THICKFRAME) == 0) {
    frame->setFixedSize(width, height);
  }
  // Qt holds back the resize event of a widget not yet shown, so the first layout is done by hand.
  layoutFrame(windows_.at(handle.value));
  if ((params.style & WS_VISIBLE) != 0) {
    frame->show();
  }
  return handle;
}

// Puts the menu bar across the top and gives the rest to the client widget. It must run after a
// change of size or of menu. With a bar 20 high, a frame 300 high would leave a client of 280
// starting at 20; a frame lower than the bar leaves 0.
void QtPlatform::layoutFrame(WindowEntry& entry) {
  QWidget* frame = entry.widget;
  const MenuEntry* menu = nullptr;
  if (const auto it = menus_.find(entry.menu.value); it != menus_.end() && it->second.bar) {
    menu = &it->second;
  }
  const int menuHeight = menu != nullptr ? kMenuBarHeight : 0;
  if (menu != nullptr) {
    menu->bar->setGeometry(0, 0, frame->width(), kMenuBarHeight);
    menu->bar->show();
  }
  entry.client->setGeometry(0, menuHeight, frame->width(),
                            std::max(0, frame->height() - menuHeight));
}

// Builds the widget inside the parent's client area, files its entry, connects a button's click
// and sets the visibility last. The parent must be live. A null font means the application's font.
WindowHandle QtPlatform::makeControl(WindowKind kind, const WindowParams& params,
                                     const QFont* font) {
  const std::string& text = params.text;
  QWidget* host = live(params.parent).client;
  QWidget* control = nullptr;
  const bool edged = (params.exStyle & WS_EX_CLIENTEDGE) != 0 || (params.style & WS_BORDER) != 0;
  switch (kind) {
    case WindowKind::Static: {
      auto* label = new QLabel(host);
      // Otherwise Qt would guess the format and might treat a text with tags as markup.
      label->setTextFormat(Qt::PlainText);
      // The type is a number, not a set of flags: SS_BITMAP (14) contains the bit of SS_RIGHT (2),
      // so the masked value is compared whole.
      const std::uint32_t type = params.style & SS_TYPEMASK;
      markStatic(*label, type == SS_BITMAP);
      if (type == SS_BITMAP) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      } else {
        label->setText(staticText(params.style, toQString(text)));
        label->setWordWrap(true);
        const Qt::Alignment horizontal = type == SS_CENTER  ? Qt::AlignHCenter
                                         : type == SS_RIGHT ? Qt::AlignRight
                                                            : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignTop);
        label->setAutoFillBackground(true);
      }
      control = label;
      break;
    }
    case WindowKind::Edit: {
      auto* edit = new EditLine(host, (params.exStyle & WS_EX_CLIENTEDGE) != 0);
      // EditLine is told about the client edge when it is made. Without that edge, WS_BORDER alone
      // decides on the frame here.
      if ((params.exStyle & WS_EX_CLIENTEDGE) == 0) {
        edit->setFrame(edged);
      }
      edit->setText(toQString(text));
      edit->setReadOnly((params.style & ES_READONLY) != 0);
      // setText leaves the cursor at the end, which would scroll a long text out of view at its
      // start.
      edit->setCursorPosition(0);
      // Files dropped on the line reach its window, as on the system.
      edit->setAcceptDrops(false);
      control = edit;
      break;
    }
    case WindowKind::ListBox: {
      auto* list = new ListBox(host, edged);
      list->setSortingEnabled(false);
      list->setUniformItemSizes(true);
      list->setVerticalScrollBarPolicy((params.style & WS_VSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
      list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      control = list;
      break;
    }
    case WindowKind::Button: {
      auto* button = new QPushButton(host);
      setButtonText(*button, toQString(text));
      // Otherwise a button in a dialog could become the default by taking the focus; here the
      // style decides.
      button->setAutoDefault(false);
      button->setDefault((params.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
      control = button;
      break;
    }
    // These kinds are not controls; the empty handle is returned before a widget or an entry is
    // made.
    case WindowKind::TopLevel:
    case WindowKind::Dialog:
      return {};
  }
  // Focus only by click or by setFocus: the keyboard does not move it.
  control->setFocusPolicy(Qt::ClickFocus);
  control->setFont(font != nullptr ? *font : QApplication::font());
  control->setGeometry(params.x, params.y, std::max(0, params.width), std::max(0, params.height));
  control->setEnabled((params.style & WS_DISABLED) == 0);

  WindowEntry entry;
  entry.kind = kind;
  entry.widget = control;
  // A control is its own client area, so clientWidget and doClientSize work for it too.
  entry.client = control;
  entry.parent = params.parent;
  entry.id = params.id;
  entry.style = params.style;
  entry.exStyle = params.exStyle;
  entry.text = text;
  const WindowHandle handle = addWindow(std::move(entry));
  // Connected after the entry is filed, because the message carries the button's handle in lParam.
  if (auto* button = qobject_cast<QPushButton*>(control)) {
    // The id travels in 16 bits: 0x10001 reaches the parent as 1.
    const auto id = static_cast<std::uint16_t>(params.id);
    const WindowHandle parentHandle = params.parent;
    QObject::connect(button, &QPushButton::clicked, button, [this, handle, parentHandle, id] {
      deliver(parentHandle, WM_COMMAND, makeWParam(id, BN_CLICKED),
              static_cast<std::intptr_t>(handle.value));
    });
  }
  // Called for hidden controls too: a child that was hidden explicitly stays hidden when its
  // parent is shown.
  control->setVisible((params.style & WS_VISIBLE) != 0);
  return handle;
}

void QtPlatform::doDestroyWindow(WindowHandle window) {
  // Owned windows go first, then the window itself, then its children.
  std::vector<WindowHandle> owned;
  std::vector<WindowHandle> children;
  // The handles are collected first because destroying a window erases from this table, which
  // would upset the loop.
  for (const auto& [value, other] : windows_) {
    if (other.parent == window) {
      (isTopLevel(other.kind) ? owned : children).push_back(WindowHandle{value});
    }
  }
  for (const WindowHandle handle : owned) {
    destroyWindow(handle);
  }
  if (find(window) == nullptr) {
    return;  // an owned window's procedure destroyed this one meanwhile
  }
  // Sent while the entry and the children still exist, so the procedure can still read its
  // controls.
  deliver(window, WM_DESTROY, 0, 0);
  for (const WindowHandle handle : children) {
    destroyWindow(handle);
  }
  // The procedure may have destroyed this window itself, so the entry is looked up anew.
  const auto it = windows_.find(window.value);
  if (it == windows_.end()) {
    return;
  }
  // Copied out because erasing the entry below invalidates the iterator.
  QPointer<QWidget> widget = it->second.widget;
  const bool topLevel = isTopLevel(it->second.kind);
  // The bar is a child of the frame and is deleted with it. The menu's entry stays, without bar or
  // actions, so that menuItemState answers -1 and doSetMenu refuses it.
  for (auto& [value, menu] : menus_) {
    if (menu.attachedTo == window) {
      menu.attachedTo = {};  // the menu goes with its window
      menu.bar = nullptr;
      menu.actions.clear();
    }
  }
  // Erased before dialogs are rejected and the widget is hidden, so that handlers set off by that
  // no longer find this window.
  windows_.erase(it);
  if (widget && topLevel) {
    // Boxes and file dialogs over this window end with it, unanswered.
    for (QDialog* dialog : widget->findChildren<QDialog*>()) {
      if (dialog->isWindow() && dialog->isVisible())
        dialog->reject();
    }
  }
  if (widget) {
    // Deleted later: the window may be destroyed from inside one of its own
    // signals (a button click).
    widget->hide();
    if (topLevel) {
      doomed_.push_back(widget);
    }
    widget->deleteLater();
  }
}

void QtPlatform::doShowWindow(WindowHandle window, int command) {
  // Commands other than SW_HIDE simply show the window; none of them minimizes or maximizes it.
  live(window).widget->setVisible(command != SW_HIDE);
}

bool QtPlatform::doIsWindowVisible(WindowHandle window) const {
  // Qt also answers false for a control whose parent is hidden.
  return live(window).widget->isVisible();
}

void QtPlatform::doUpdateWindow(WindowHandle window) {
  // Pending layout and paint requests first, without user input, so that the
  // window is drawn even when no message loop runs.
  ++repaintFlushes_;
  // Events handled here may lead back into this method, so the mark around the call is a counter:
  // an inner call must not end the outer one's flush.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  --repaintFlushes_;
  // Handling events may have destroyed the window, so it is looked up again before the repaint.
  const WindowEntry* entry = find(window);
  if (entry != nullptr && entry->widget->isVisible()) {
    entry->widget->repaint();
  }
}

void QtPlatform::sleep(std::uint32_t milliseconds) {
  // No events are handled while the thread sleeps, so changes made just before would stay undrawn
  // until it wakes.
  flushPendingRepaints();
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool QtPlatform::doSetWindowText(WindowHandle window, std::string_view text) {
  WindowEntry* entry = &live(window);
  const QString shown = toQString(text);
  // Stored for list boxes and picture controls too, which do not draw it, so that doGetWindowText
  // can return it.
  entry->text = std::string(text);
  switch (entry->kind) {
    case WindowKind::TopLevel:
    case WindowKind::Dialog:
      entry->widget->setWindowTitle(captionText(shown));
      break;
    case WindowKind::Static:
      // Setting a text on a label would remove its picture.
      if ((entry->style & SS_TYPEMASK) != SS_BITMAP) {
        static_cast<QLabel*>(entry->widget.data())->setText(staticText(entry->style, shown));
      }
      break;
    case WindowKind::Edit:
      static_cast<QLineEdit*>(entry->widget.data())->setText(shown);
      static_cast<QLineEdit*>(entry->widget.data())->setCursorPosition(0);
      break;
    case WindowKind::Button:
      setButtonText(*static_cast<QPushButton*>(entry->widget.data()), shown);
      break;
    case WindowKind::ListBox:
      break;  // a list box shows no text of its own
  }
  return true;
}

std::optional<std::string> QtPlatform::doGetWindowText(WindowHandle window) const {
  const WindowEntry& entry = live(window);
  // The user may have typed into the line, so its text comes from the widget, and nullopt tells of
  // a character Windows-1252 lacks. Other kinds return the stored bytes, which still hold the "&"
  // that a label does not draw.
  if (entry.kind == WindowKind::Edit) {
    return fromQString(static_cast<const QLineEdit*>(entry.widget.data())->text());
  }
  return entry.text;
}

std::optional<CheckedPlatform::PathText> QtPlatform::doGetWindowPath(WindowHandle window) const {
  const WindowEntry& entry = live(window);
  const QString text = entry.kind == WindowKind::Edit
                           ? static_cast<const QLineEdit*>(entry.widget.data())->text()
                           : toQString(entry.text);
  std::optional<std::string> path = pathFromQString(text);
  if (!path) {
    return std::nullopt;
  }
  // The length is in UTF-16 units, not in bytes of the path: "é" counts as 1 though it takes 2
  // bytes.
  return PathText{std::move(*path), static_cast<std::size_t>(text.size())};
}

bool QtPlatform::doSetWindowPath(WindowHandle window, std::string_view path) {
  // Converted before the window is touched, so a refused path leaves its text unchanged.
  const std::optional<QString> shown = pathToQString(path);
  if (!shown) {
    return false;
  }
  WindowEntry& entry = live(window);
  if (entry.kind != WindowKind::Edit) {
    return doSetWindowText(window, shownInWin1252(*shown));
  }
  // The stored text may lose characters, but the line itself holds the whole path: "Ω" is stored
  // as "?" and still comes back intact from doGetWindowPath, which reads the widget.
  entry.text = shownInWin1252(*shown);
  static_cast<QLineEdit*>(entry.widget.data())->setText(*shown);
  static_cast<QLineEdit*>(entry.widget.data())->setCursorPosition(0);
  return true;
}

std::optional<Rect> QtPlatform::doGetWindowRect(WindowHandle window) const {
  const WindowEntry* entry = &live(window);
  const QWidget* widget = entry->widget;
  if (isTopLevel(entry->kind)) {
    const QRect inner = widget->geometry();
    const FrameBands bands = frameBandsOf(entry->style);
    // Right and bottom lie just past the window: without bands, x 10 and width 100 give 110, where
    // QRect::right() would say 109.
    return Rect{inner.x() - bands.border, inner.y() - bands.top,
                inner.x() + inner.width() + bands.border,
                inner.y() + inner.height() + bands.border};
  }
  // A control's position is relative to its parent in Qt, so it is mapped to the screen to match
  // the rectangles of top-level windows.
  const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
  return Rect{origin.x(), origin.y(), origin.x() + widget->width(), origin.y() + widget->height()};
}

std::optional<Size> QtPlatform::doClientSize(WindowHandle window) const {
  const WindowEntry& entry = live(window);
  // For a top-level window this leaves out the menu bar, which lies outside the client widget.
  return Size{entry.client->width(), entry.client->height()};
}

void QtPlatform::doSetFocus(WindowHandle window) {
  QWidget* target = live(window).widget;
  // Focus inside an inactive window brings no keyboard input, so a window is activated first. For
  // a control, its window is not activated here.
  if (target->isWindow()) {
    target->activateWindow();
  }
  target->setFocus(Qt::OtherFocusReason);
}

Size QtPlatform::screenSize() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return {};
  }
  return {screen->geometry().width(), screen->geometry().height()};
}

void QtPlatform::doSetDefaultGuiFont(WindowHandle control) {
  QWidget* widget = live(control).widget;
  widget->setFont(defaultGuiFont());
  widget->update();
}

// The control must be a static one, since the cast to QLabel is unchecked. An empty or unknown
// bitmap clears the picture; either way the handle of the previous one is returned.
BitmapHandle QtPlatform::doSetImage(WindowHandle control, BitmapHandle bitmap) {
  WindowEntry* entry = &live(control);
  auto* label = static_cast<QLabel*>(entry->widget.data());
  const BitmapHandle previous = entry->image;
  const auto it = bitmaps_.find(bitmap.value);
  if (it == bitmaps_.end()) {
    entry->image = {};
    label->clear();
    return previous;
  }
  entry->image = bitmap;
  label->setPixmap(QPixmap::fromImage(it->second));
  // A picture control takes the size of its picture.
  label->resize(it->second.size());
  return previous;
}

void QtPlatform::doSetAccessibleName(WindowHandle control, std::string_view name) {
  live(control).widget->setAccessibleName(toQString(name));
}

void QtPlatform::doSetAccessibleValue(WindowHandle control, std::string_view value) {
  setStaticValue(*live(control).widget, toQString(value));
}

BitmapHandle QtPlatform::doImage(WindowHandle control) const {
  return live(control).image;
}

// Looks at direct children and skips windows owned by the dialog, whose parent field names it too.
// If two controls share an id, the first in the table is returned; with no match the handle is
// empty.
WindowHandle QtPlatform::doDialogItem(WindowHandle dialog, std::uint32_t id) const {
  for (const auto& [value, entry] : windows_) {
    if (entry.parent == dialog && entry.id == id && !entry.widget.isNull() &&
        !isTopLevel(entry.kind)) {
      return WindowHandle{value};
    }
  }
  return {};
}

}  // namespace lundrove::platform::qt
