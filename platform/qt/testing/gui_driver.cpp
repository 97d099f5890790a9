// The GUI test driver over the Qt backend's widgets.
#include "platform/qt/testing/gui_driver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaEnum>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_text.h"

namespace lundrove::platform::qt {
namespace {

// Drives and inspects the widgets of the running Qt application from inside its own process.
// Answers to message boxes and file dialogs are queued ahead of time; a timer in Impl looks for an
// open window of the matching kind, records a description of it and carries the answer out in a
// separate zero-delay call. The remaining operations work at once: they find a widget by its
// handle, or take a visible box, dialog or menu, then click, type, drop, grab pixels or read
// properties. Queued answers need a running event loop, either a blocking dialog's own or one
// pumped through processEvents().
constexpr int kPollMilliseconds = 10;

// Doubled ampersands go too, so "A && B" loses both; that is harmless for comparing as long as
// both sides pass through here.
QString withoutAmpersands(QString text) {
  return text.remove(u'&');
}

// Lets a caller write "Yes" for a button whose text is "&Yes", whichever side carries the mnemonic
// mark.
bool sameButtonText(const QString& shown, const QString& wanted) {
  return shown == wanted || withoutAmpersands(shown) == withoutAmpersands(wanted);
}

// Gives the MB_ICON bits that a Windows message box would have been opened with; a box without an
// icon gives 0.
std::uint32_t iconBits(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Critical:
      return MB_ICONHAND;
    case QMessageBox::Question:
      return MB_ICONQUESTION;
    case QMessageBox::Warning:
      return MB_ICONEXCLAMATION;
    case QMessageBox::Information:
      return MB_ICONASTERISK;
    default:
      return 0;
  }
}

// If the conversion yields no value, the whole text is reported as a single "?", not just the
// character at fault.
std::string toWin1252(const QString& text) {
  return fromQString(text).value_or("?");
}

// A box may break a long word with invisible break marks; they are no
// part of its text.
QString withoutBreakMarks(QString text) {
  // U+200B is the zero-width space. The text is taken by value because remove() changes it in
  // place.
  return text.remove(QChar(0x200B));
}

// The far edges are exclusive: x 10 with width 5 gives a right edge of 15, where QRect::right()
// would say 14.
Rect rectOf(const QRect& r) {
  return Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// Pixels are stored row by row, so the one at (x, y) sits at index y * width + x.
ClientPixels pixelsOf(const QImage& source) {
  // In this format each pixel is one 32-bit value, which is what makes reading a scan line as QRgb
  // below valid.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  ClientPixels pixels;
  pixels.width = image.width();
  pixels.height = image.height();
  pixels.rgb.reserve(static_cast<std::size_t>(pixels.width) *
                     static_cast<std::size_t>(pixels.height));
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The mask drops the top byte, so 0xFF112233 is stored as 0x112233 and comparisons see
      // colour only.
      pixels.rgb.push_back(line[x] & 0xFFFFFFu);
    }
  }
  return pixels;
}

// Accepts null, so callers can pass the result of a failed lookup straight in and get an empty
// picture. grab() renders the widget and its children itself, so windows lying over it do not
// show; on a scaled screen the picture can have more pixels than the widget's size suggests.
ClientPixels grabbed(QWidget* widget) {
  if (widget == nullptr) {
    return {};
  }
  return pixelsOf(widget->grab().toImage());
}

// The widest line of the label's text as the label lays it out at its width.
int widestLineOf(const QLabel& label) {
  QString text = label.text();
  // QTextLayout does not start a new line at a newline character, only at the Unicode line
  // separator.
  text.replace(u'\n', QChar::LineSeparator);
  QTextLayout layout(text, label.font());
  QTextOption option;
  // Must follow the label's own setting: wrapping a label that does not wrap would report lines
  // narrower than those on screen.
  option.setWrapMode(label.wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
  layout.setTextOption(option);
  // The contents rectangle leaves out the frame and margins, which is the width the text really
  // has.
  const qreal width = label.contentsRect().width();
  int widest = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    widest = std::max(widest, static_cast<int>(std::ceil(line.naturalTextWidth())));
  }
  layout.endLayout();
  return widest;
}

// Copies everything into plain values, so the description stays usable after the box is gone.
BoxInfo describe(const QMessageBox& box) {
  BoxInfo info;
  info.caption = toWin1252(box.windowTitle());
  info.text = toWin1252(withoutBreakMarks(box.text()));
  info.icon = iconBits(box.icon());
  for (const QAbstractButton* button : box.buttons()) {
    info.buttons.push_back(toWin1252(button->text()));
  }
  // Keep the order in which the buttons were added, not the layout's.
  return info;
}

// Strings here are UTF-8, unlike those of a box, which are converted to Windows-1252.
FileDialogInfo describe(const QFileDialog& dialog) {
  FileDialogInfo info;
  info.title = dialog.windowTitle().toStdString();
  for (const QString& filter : dialog.nameFilters()) {
    info.nameFilters.push_back(filter.toStdString());
  }
  info.defaultSuffix = dialog.defaultSuffix().toStdString();
  info.save = dialog.acceptMode() == QFileDialog::AcceptSave;
  // Qt's option is phrased in the negative, hence the inversion.
  info.confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
  info.fileMustExist = dialog.fileMode() == QFileDialog::ExistingFile;
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    // The search also finds tool buttons, such as those for navigation; only visible push buttons
    // are reported.
    if (qobject_cast<const QPushButton*>(button) != nullptr && button->isVisible()) {
      info.buttons.push_back(button->text().toStdString());
    }
  }
  return info;
}

template <typename T>
T* visibleWindowOfType() {
  // Qt promises no order for its top-level widgets, so with two visible windows of the type either
  // may be returned.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* typed = qobject_cast<T*>(widget); typed != nullptr && typed->isVisible()) {
      return typed;
    }
  }
  return nullptr;
}

// Searches nested children as well and presses the first usable match. It returns right after the
// click, because the click may have closed or even deleted the window.
bool pressIn(QWidget* window, const QString& text) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (button->isVisible() && button->isEnabled() && sameButtonText(button->text(), text)) {
      button->click();
      return true;
    }
  }
  return false;
}

// These are the flags requested for the window, not a reading of what the window manager draws. A
// null widget has none.
bool hasWindowFlag(const QWidget* widget, Qt::WindowType flag) {
  return widget != nullptr && widget->windowFlags().testFlag(flag);
}

// Counts paint events of watched widgets.
class PaintCounter final : public QObject {
 public:
  // Only children that exist now get the filter; ones created later go uncounted. Watching a
  // widget again does not restart its count, since count() stops at the first entry for it.
  void watch(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
      child->installEventFilter(this);
    }
    roots_.push_back({widget, 0});
  }
  [[nodiscard]] int count(const QWidget* widget) const {
    for (const Root& root : roots_) {
      if (root.widget == widget)
        return root.count;
    }
    return 0;
  }

 protected:
  // Counts per widget, not per repaint: if a watched window and two of its children each get a
  // paint event, the count rises by three. An event inside nested watched widgets counts for each
  // of them.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const auto* widget = qobject_cast<QWidget*>(watched);
      for (Root& root : roots_) {
        if (widget != nullptr && root.widget &&
            (widget == root.widget || root.widget->isAncestorOf(widget))) {
          ++root.count;
        }
      }
    }
    // False lets the event go on to the widget, so counting does not disturb painting.
    return false;
  }

 private:
  struct Root {
    // Turns null when the widget is destroyed, which makes the filter skip the entry instead of
    // touching freed memory.
    QPointer<QWidget> widget;
    int count = 0;
  };
  std::vector<Root> roots_;
};

}  // namespace

// Holds the queue, the records and the polling. GuiDriver's methods reach into its members
// directly, so a change to a member's meaning has to be followed there.
class GuiDriver::Impl {
 public:
  explicit Impl(Platform& platform) : platform_(dynamic_cast<QtPlatform*>(&platform)) {
    if (platform_ == nullptr) {
      // qFatal ends the program, so the other methods can use platform_ without a null check.
      qFatal("GuiDriver needs the Qt platform");
    }
    timer_.setInterval(kPollMilliseconds);
    // The connection belongs to timer_, a member of this object, and so ends together with it.
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }

  enum class Kind : std::uint8_t { Box, FileDialog };
  // The kind decides which fields count: button is read only for boxes and path only for file
  // dialogs, while whileOpen applies to both.
  struct Answer {
    Kind kind = Kind::Box;
    QString button;  // box
    std::function<void()> whileOpen;
    std::optional<QString> path;  // file dialog; none cancels
  };

  // The first waiting answer of a kind, if any.
  std::deque<Answer>::iterator firstOf(Kind kind) {
    // Order holds within a kind only. With a file dialog answer queued first and a box answer
    // second, a box that opens takes the second at once instead of waiting behind the first.
    return std::find_if(answers_.begin(), answers_.end(),
                        [kind](const Answer& answer) { return answer.kind == kind; });
  }

  // An open box that no answer has been given to yet: a box whose answer
  // runs an action stays open meanwhile, and may open another box.
  QMessageBox* untakenBox() {
    // Entries of destroyed boxes have turned null and are cleared out here. A box counts as taken
    // for as long as the object exists, so showing the same object again does not use up another
    // answer.
    std::erase_if(taken_, [](const QPointer<QMessageBox>& box) { return box.isNull(); });
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible())
        continue;
      const bool taken = std::any_of(taken_.begin(), taken_.end(),
                                     [box](const QPointer<QMessageBox>& t) { return t == box; });
      if (!taken)
        return box;
    }
    return nullptr;
  }

  // Each box or file dialog that is open takes the first waiting answer of
  // its kind; boxes first, as they open over dialogs.
  void poll() {
    // An answer has been taken but its deferred call has not started yet; taking a second one now
    // could act on a window that is about to close.
    if (busy_) {
      return;
    }
    if (const auto next = firstOf(Kind::Box); next != answers_.end()) {
      if (QMessageBox* box = untakenBox()) {
        // Marked before the deferred call is queued, so that polls running inside whileOpen pass
        // over this box and see only newer ones.
        taken_.emplace_back(box);
        // Described now, while the box surely exists; the action may change or close it.
        boxes_.push_back(describe(*box));
        // Moved out before the erase, which destroys the element and invalidates the iterator.
        Answer answer = std::move(*next);
        answers_.erase(next);
        busy_ = true;
        // The action may close and delete the box; the guarded pointer then turns null and no
        // button is pressed.
        QPointer<QMessageBox> target = box;
        // Carried out outside the timer's slot: the actions may block.
        QTimer::singleShot(0, [this, target, answer] {
          // Cleared before the action, not after: if the action opens another box and blocks on
          // it, polling has to go on inside that nested loop or the box would stay open for good.
          busy_ = false;
          if (answer.whileOpen)
            answer.whileOpen();
          if (target)
            pressIn(target, answer.button);
        });
        return;
      }
    }
    // Reached when no box answer is waiting or no untaken box is open. At most one answer is taken
    // per tick.
    if (const auto next = firstOf(Kind::FileDialog); next != answers_.end()) {
      QFileDialog* dialog = visibleWindowOfType<QFileDialog>();
      if (dialog == nullptr || untakenBox() != nullptr) {
        return;  // a box over the dialog must be answered first
      }
      fileDialogs_.push_back(describe(*dialog));
      Answer answer = std::move(*next);
      answers_.erase(next);
      busy_ = true;
      QPointer<QFileDialog> target = dialog;
      QTimer::singleShot(0, [this, target, answer] {
        busy_ = false;
        if (answer.whileOpen)
          answer.whileOpen();
        if (!target)
          return;
        // Only a missing path cancels. An empty path is still a path: it is put in the edit and
        // the dialog is accepted.
        if (!answer.path) {
          target->reject();
          return;
        }
        // The object name that Qt's own, non-native file dialog gives to its name field.
        if (auto* edit = target->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
          edit->setText(*answer.path);
        }
        // accept() is protected in QFileDialog but public in QDialog, hence the cast; the call
        // still lands in the file dialog's version. That one may ask about overwriting in a box of
        // its own and block, which polling can answer because busy_ is already false.
        static_cast<QDialog*>(target.data())->accept();  // virtual: the dialog checks
      });
    }
  }

  // Not owned: the platform has to outlive the driver.
  QtPlatform* platform_;
  QTimer timer_;
  // Also serves as the context object for the timers of runLater().
  std::unique_ptr<PaintCounter> paints_ = std::make_unique<PaintCounter>();
  std::deque<Answer> answers_;
  std::vector<BoxInfo> boxes_;
  // Boxes that have been given an answer, including those whose action is still running.
  std::vector<QPointer<QMessageBox>> taken_;
  std::vector<FileDialogInfo> fileDialogs_;
  // True from the taking of an answer until its deferred call begins.
  bool busy_ = false;
};

GuiDriver::GuiDriver(Platform& platform) : impl_(std::make_unique<Impl>(platform)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
GuiDriver::~GuiDriver() = default;

// Only queues; the button is looked for once a box opens. An answer whose text matches no button
// is used up all the same, and the box stays open.
void GuiDriver::answerNextBox(std::string buttonText, std::function<void()> whileOpen) {
  impl_->answers_.push_back(
      {Impl::Kind::Box, toQString(buttonText), std::move(whileOpen), std::nullopt});
}

// The path is UTF-8, whereas the button text of answerNextBox() goes through toQString().
void GuiDriver::answerNextFileDialog(std::string utf8Path, std::function<void()> whileOpen) {
  impl_->answers_.push_back(
      {Impl::Kind::FileDialog, {}, std::move(whileOpen), QString::fromStdString(utf8Path)});
}

void GuiDriver::cancelNextFileDialog(std::function<void()> whileOpen) {
  impl_->answers_.push_back({Impl::Kind::FileDialog, {}, std::move(whileOpen), std::nullopt});
}

// Falls when an answer is taken, not when it has been carried out, so 0 can be seen while the last
// action is still to run.
std::size_t GuiDriver::pendingAnswers() const {
  return impl_->answers_.size();
}

// Lists only boxes that took a queued answer; one closed through pressButton() is missing. The
// reference is to the live list, which grows as events are processed, so copy it to keep a
// snapshot.
const std::vector<BoxInfo>& GuiDriver::boxesSeen() const {
  return impl_->boxes_;
}

const std::vector<FileDialogInfo>& GuiDriver::fileDialogsSeen() const {
  return impl_->fileDialogs_;
}

// Looks without touching the queue: the box is neither recorded nor marked as taken.
std::optional<BoxInfo> GuiDriver::openBox() const {
  if (const QMessageBox* box = visibleWindowOfType<QMessageBox>()) {
    return describe(*box);
  }
  return std::nullopt;
}

std::optional<BoxLayout> GuiDriver::openBoxLayout() const {
  const QMessageBox* box = visibleWindowOfType<QMessageBox>();
  if (box == nullptr) {
    return std::nullopt;
  }
  // The object name Qt gives to the label that carries a message box's main text.
  const auto* label = box->findChild<const QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (label == nullptr) {
    return std::nullopt;
  }
  BoxLayout layout;
  layout.frame = rectOf(box->frameGeometry());
  const QScreen* screen = box->screen();
  // The available area leaves out panels and task bars, so a frame inside it is not hidden behind
  // them.
  layout.screen = rectOf(screen != nullptr ? screen->availableGeometry() : QRect());
  // Mapped to global coordinates so that it can be compared directly with the frame and the
  // screen.
  layout.label = rectOf(QRect(label->mapToGlobal(QPoint(0, 0)), label->size()));
  // A wrapping label's height depends on its width, so it is asked for at the present width. A
  // value above the label's actual height means that text is cut off.
  layout.neededHeight =
      label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
  layout.widestLine = widestLineOf(*label);
  return layout;
}

// Reads the name that assistive technology gets for the label. Unlike describe(), it does not
// strip break marks first. Without an open box the result is empty.
std::string GuiDriver::openBoxSpokenText() const {
  QMessageBox* box = visibleWindowOfType<QMessageBox>();
  auto* label =
      box != nullptr ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
  QAccessibleInterface* iface =
      label != nullptr ? QAccessible::queryAccessibleInterface(label) : nullptr;
  return iface != nullptr ? toWin1252(iface->text(QAccessible::Name)) : std::string();
}

ClientPixels GuiDriver::grabOpenBoxText() const {
  QMessageBox* box = visibleWindowOfType<QMessageBox>();
  return grabbed(box != nullptr ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))
                                : nullptr);
}

ClientPixels GuiDriver::grabFileDialogPart(std::string_view objectName) const {
  QFileDialog* dialog = visibleWindowOfType<QFileDialog>();
  if (dialog == nullptr) {
    return {};
  }
  // The length is passed along because a string_view need not end in a null character.
  return grabbed(dialog->findChild<QWidget*>(
      QString::fromUtf8(objectName.data(), static_cast<qsizetype>(objectName.size()))));
}

// Returns the cells of the row whose first column equals the name exactly, or nothing if it has
// not appeared after about three seconds.
std::vector<std::string> GuiDriver::fileDialogLine(std::string_view utf8Name) const {
  const QString wanted =
      QString::fromUtf8(utf8Name.data(), static_cast<qsizetype>(utf8Name.size()));
  // The dialog lists its folder in the background: wait for the line a while.
  const QDeadlineTimer deadline(3000);
  do {
    // Looked up afresh on each pass, since the events processed below may close the dialog or
    // switch its view.
    const QFileDialog* dialog = visibleWindowOfType<QFileDialog>();
    auto* view =
        dialog != nullptr ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
    QAccessibleInterface* tree = view != nullptr && view->isVisible()
                                     ? QAccessible::queryAccessibleInterface(view)
                                     : nullptr;
    QAccessibleTableInterface* table = tree != nullptr ? tree->tableInterface() : nullptr;
    if (table != nullptr) {
      for (int row = 0; row < table->rowCount(); ++row) {
        QAccessibleInterface* first = table->cellAt(row, 0);
        if (first == nullptr || first->text(QAccessible::Name) != wanted) {
          continue;
        }
        std::vector<std::string> cells;
        for (int column = 0; column < table->columnCount(); ++column) {
          QAccessibleInterface* cell = table->cellAt(row, column);
          // A missing cell becomes an empty string, so later cells keep their column index.
          cells.push_back(cell != nullptr ? cell->text(QAccessible::Name).toStdString() : "");
        }
        return cells;
      }
    }
    // Lets the background listing deliver its entries. The polling timer runs here too, so a
    // queued file dialog answer may be carried out during the wait.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (!deadline.hasExpired());
  return {};
}

// An open box, or else an open file dialog, decides alone: if it lacks the button the result is
// false, even when a window beneath has one. The click is synchronous, so if its handler opens a
// blocking dialog, this returns only after that dialog closes.
bool GuiDriver::pressButton(std::string_view win1252Text) {
  const QString text = toQString(win1252Text);
  if (QMessageBox* box = visibleWindowOfType<QMessageBox>()) {
    return pressIn(box, text);
  }
  if (QFileDialog* dialog = visibleWindowOfType<QFileDialog>()) {
    return pressIn(dialog, text);
  }
  for (const WindowHandle window : impl_->platform_->topLevelWindows()) {
    QWidget* widget = impl_->platform_->widget(window);
    if (widget != nullptr && widget->isVisible() && pressIn(widget, text)) {
      return true;
    }
  }
  return false;
}

WindowHandle GuiDriver::findDialog(std::string_view caption) const {
  const QString wanted = toQString(caption);
  for (const WindowHandle window : impl_->platform_->topLevelWindows()) {
    const QWidget* widget = impl_->platform_->widget(window);
    // The caption must match in full, and a visible window of another type with the same caption
    // is passed over.
    if (widget != nullptr && widget->isVisible() && widget->windowTitle() == wanted &&
        widget->windowType() == Qt::Dialog) {
      return window;
    }
  }
  return {};
}

bool GuiDriver::clickControl(WindowHandle window, std::uint32_t id) {
  const WindowHandle control = impl_->platform_->dialogItem(window, id);
  auto* button = qobject_cast<QAbstractButton*>(impl_->platform_->widget(control));
  if (button == nullptr || !button->isVisible() || !button->isEnabled()) {
    return false;
  }
  // click() runs the handlers before returning; queue answers beforehand for any blocking dialog
  // they open.
  button->click();
  return true;
}

// Triggers the action directly, without opening the menu. Like a click, it returns only after the
// handlers have finished.
bool GuiDriver::triggerMenuItem(WindowHandle window, std::uint32_t id) {
  QAction* action = impl_->platform_->menuAction(window, id);
  if (action == nullptr || !action->isEnabled()) {
    return false;
  }
  action->trigger();
  return true;
}

// True means that the close was requested; a window may refuse it in its close event and stay
// open.
bool GuiDriver::pressCloseBox(WindowHandle window) {
  QWidget* widget = impl_->platform_->widget(window);
  if (widget == nullptr || !widget->isWindow()) {
    return false;
  }
  widget->close();
  return true;
}

bool GuiDriver::typeText(WindowHandle edit, std::string_view utf8Text) {
  auto* line = qobject_cast<QLineEdit*>(impl_->platform_->widget(edit));
  if (line == nullptr) {
    return false;
  }
  // Replaces the whole content in one step instead of sending keys, so textChanged is emitted but
  // textEdited is not.
  line->setText(QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size())));
  return true;
}

// Takes Qt's portable notation; "Ctrl+K, Ctrl+C" is sent as two key clicks, one after the other.
bool GuiDriver::pressKeys(WindowHandle window, std::string_view keys) {
  QWidget* frame = impl_->platform_->widget(window);
  const QKeySequence sequence =
      QKeySequence::fromString(QString::fromUtf8(keys.data(), static_cast<qsizetype>(keys.size())),
                               QKeySequence::PortableText);
  if (frame == nullptr || sequence.isEmpty()) {
    return false;
  }
  // Activation may move the focus, so events are processed before the focus widget is read.
  frame->activateWindow();
  QApplication::processEvents();
  // For a whole window the keys go to its focused child, as with real typing; for a single control
  // they go to the control itself.
  QWidget* target =
      frame->isWindow() && frame->focusWidget() != nullptr ? frame->focusWidget() : frame;
  for (int i = 0; i < sequence.count(); ++i) {
    const QKeyCombination key = sequence[static_cast<uint>(i)];
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
  }
  return true;
}

// Plays the target's side of a drag by sending the events directly, with x and y relative to the
// client area. True means that the target accepted the drop as a copy.
bool GuiDriver::dropUrls(WindowHandle window, int x, int y, const std::vector<std::string>& urls,
                         bool copyAllowed) {
  QWidget* client = impl_->platform_->clientWidget(window);
  if (client == nullptr) {
    return false;
  }
  // The widget under the point, or the nearest one above it that takes
  // drops, as Qt looks for the target of a drag.
  const QPoint point(x, y);
  QWidget* target = client->childAt(point) != nullptr ? client->childAt(point) : client;
  while (target != nullptr && !(target->acceptDrops() && target->isEnabled())) {
    // The climb ends at the window, so a drop does not leak to the window's owner.
    target = target->isWindow() ? nullptr : target->parentWidget();
  }
  if (target == nullptr) {
    return false;
  }
  // The events keep only a pointer to this data. It may live on the stack because sendEvent()
  // delivers both before returning.
  QMimeData data;
  QList<QUrl> list;
  for (const std::string& url : urls) {
    list.append(QUrl(QString::fromStdString(url)));
  }
  data.setUrls(list);
  // Events carry positions relative to their receiver: with a target at (20, 10) in the client
  // area, the point (30, 40) becomes (10, 30).
  const QPoint at = target->mapFromGlobal(client->mapToGlobal(point));
  // Without copying allowed only a move is on offer, which shows whether a target that wants a
  // copy refuses.
  const Qt::DropActions actions =
      copyAllowed ? Qt::CopyAction | Qt::MoveAction | Qt::LinkAction : Qt::MoveAction;
  QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // A target that refuses the enter event gets no drop, just as in a real drag.
  if (!enter.isAccepted()) {
    return false;
  }
  QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  // An accepted move or link also gives false.
  return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

bool GuiDriver::dropFiles(WindowHandle window, int x, int y,
                          const std::vector<std::string>& utf8Paths, bool copyAllowed) {
  std::vector<std::string> urls;
  for (const std::string& path : utf8Paths) {
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString());
  }
  return dropUrls(window, x, y, urls, copyAllowed);
}

// The position counts from 0 over all the bar's actions, including those that have no menu.
bool GuiDriver::openMenuPopup(WindowHandle window, int position) {
  QWidget* frame = impl_->platform_->widget(window);
  auto* bar = frame != nullptr ? frame->findChild<QMenuBar*>() : nullptr;
  if (bar == nullptr || position < 0 || position >= bar->actions().size()) {
    return false;
  }
  QAction* action = bar->actions().at(position);
  if (action->menu() == nullptr) {
    return false;
  }
  bar->setActiveAction(action);
  // Gives the popup time to appear; the check below then reports whether a menu really is open.
  processEvents(50);
  return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
}

// With no popup, or one that is not a menu, the cast gives null and the picture is empty.
ClientPixels GuiDriver::grabOpenMenu() const {
  return grabbed(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
}

void GuiDriver::closeMenus() {
  // Submenus are popups of their own, so closing goes on until none is left.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
  }
  processEvents(20);
}

// Sends a real press and release to the innermost child under the point, unlike clickControl(),
// which calls the button's click().
bool GuiDriver::clickAt(WindowHandle control, int x, int y) {
  QWidget* widget = impl_->platform_->widget(control);
  if (widget == nullptr || !widget->isVisible()) {
    return false;
  }
  const QPoint point(x, y);
  QWidget* target = widget->childAt(point);
  if (target == nullptr) {
    target = widget;
  }
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(widget, point));
  return true;
}

AccessibleInfo GuiDriver::accessibleOf(WindowHandle window) const {
  QWidget* widget = impl_->platform_->widget(window);
  QAccessibleInterface* iface =
      widget != nullptr ? QAccessible::queryAccessibleInterface(widget) : nullptr;
  if (iface == nullptr) {
    return {};
  }
  AccessibleInfo info;
  info.role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(iface->role());
  info.name = iface->text(QAccessible::Name).toStdString();
  info.value = iface->text(QAccessible::Value).toStdString();
  if (const QAccessibleValueInterface* value = iface->valueInterface()) {
    bool isNumber = false;
    const double number = value->currentValue().toDouble(&isNumber);
    // Tells a true 0 from a value that is not a number; currentValue is left untouched for the
    // latter.
    if (isNumber) {
      info.currentValue = number;
    }
  }
  return info;
}

DesktopWindowInfo GuiDriver::desktopInfo(WindowHandle window) const {
  QWidget* widget = impl_->platform_->widget(window);
  if (widget == nullptr || !widget->isWindow()) {
    return {};
  }
  DesktopWindowInfo info;
  info.toolWindow = widget->windowType() == Qt::Tool;
  const QWindow* handle = widget->windowHandle();
  // The native window exists only once the widget has been created; until then the widget's own
  // icon is the one to ask for.
  info.hasIcon = !(handle != nullptr ? handle->icon() : widget->windowIcon()).isNull();
  const QWindow* over = handle != nullptr ? handle->transientParent() : nullptr;
  for (const WindowHandle other : impl_->platform_->topLevelWindows()) {
    const QWidget* otherWidget = impl_->platform_->widget(other);
    // The transient parent is a QWindow, so it is matched back to a handle through each widget's
    // window. If none matches, transientFor keeps its default.
    if (over != nullptr && otherWidget != nullptr && otherWidget->windowHandle() == over) {
      info.transientFor = other;
    }
  }
  return info;
}

void GuiDriver::useTextEditorOpener(std::string_view utf8Program) {
  impl_->platform_->setTextEditorOpener(
      QString::fromUtf8(utf8Program.data(), static_cast<qsizetype>(utf8Program.size())));
}

// Replaces the palette of the whole application, and it stays in force after the call.
void GuiDriver::forceDarkDesktopPalette() {
  const QColor face(0x31, 0x36, 0x3B);
  const QColor base(0x1B, 0x1E, 0x20);
  const QColor text(0xFC, 0xFC, 0xFC);
  QPalette dark;
  // Both groups get the same colours, so a window looks alike whether or not it is active.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    dark.setColor(group, QPalette::Window, face);
    dark.setColor(group, QPalette::WindowText, text);
    dark.setColor(group, QPalette::Base, base);
    dark.setColor(group, QPalette::AlternateBase, face);
    dark.setColor(group, QPalette::Text, text);
    dark.setColor(group, QPalette::Button, face);
    dark.setColor(group, QPalette::ButtonText, text);
    dark.setColor(group, QPalette::BrightText, QColor(0xFF, 0xFF, 0xFF));
    dark.setColor(group, QPalette::ToolTipBase, face);
    dark.setColor(group, QPalette::ToolTipText, text);
    dark.setColor(group, QPalette::PlaceholderText, QColor(0xA1, 0xA9, 0xB1));
    dark.setColor(group, QPalette::Highlight, QColor(0x3D, 0xAE, 0xE9));
    dark.setColor(group, QPalette::HighlightedText, text);
    dark.setColor(group, QPalette::Light, QColor(0x40, 0x46, 0x4C));
    dark.setColor(group, QPalette::Midlight, QColor(0x36, 0x3B, 0x40));
    dark.setColor(group, QPalette::Mid, QColor(0x24, 0x28, 0x2B));
    dark.setColor(group, QPalette::Dark, QColor(0x14, 0x16, 0x18));
    dark.setColor(group, QPalette::Shadow, QColor(0x00, 0x00, 0x00));
  }
  dark.setColor(QPalette::Disabled, QPalette::Window, face);
  dark.setColor(QPalette::Disabled, QPalette::Button, face);
  dark.setColor(QPalette::Disabled, QPalette::Base, base);
  // Disabled text gets a dimmer grey so that it stands apart from enabled text on the same dark
  // faces.
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    dark.setColor(QPalette::Disabled, role, QColor(0x6E, 0x71, 0x75));
  }
  QApplication::setPalette(dark);
}

bool GuiDriver::hasCloseBox(WindowHandle window) const {
  return hasWindowFlag(impl_->platform_->widget(window), Qt::WindowCloseButtonHint);
}

bool GuiDriver::hasMinimizeBox(WindowHandle window) const {
  return hasWindowFlag(impl_->platform_->widget(window), Qt::WindowMinimizeButtonHint);
}

bool GuiDriver::hasMaximizeBox(WindowHandle window) const {
  return hasWindowFlag(impl_->platform_->widget(window), Qt::WindowMaximizeButtonHint);
}

bool GuiDriver::hasFixedSize(WindowHandle window) const {
  const QWidget* widget = impl_->platform_->widget(window);
  // A fixed size shows as equal lower and upper limits.
  return widget != nullptr && widget->minimumSize() == widget->maximumSize();
}

bool GuiDriver::hasFocus(WindowHandle control) const {
  const QWidget* widget = impl_->platform_->widget(control);
  // Asks the control's window for its focus child, so the answer holds even while that window is
  // not the active one.
  return widget != nullptr && widget->window()->focusWidget() == widget;
}

std::optional<Rect> GuiDriver::controlRect(WindowHandle control) const {
  const QWidget* widget = impl_->platform_->widget(control);
  if (widget == nullptr) {
    return std::nullopt;
  }
  // Relative to the parent widget, or to the screen for a top-level window.
  const QRect r = widget->geometry();
  return Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// Button text keeps its mnemonic ampersands. Widgets of other kinds give their window title, which
// is often empty.
std::string GuiDriver::shownText(WindowHandle window) const {
  const QWidget* widget = impl_->platform_->widget(window);
  if (widget == nullptr) {
    return {};
  }
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    return label->text().toStdString();
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    return button->text().toStdString();
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
    return edit->text().toStdString();
  }
  return widget->windowTitle().toStdString();
}

std::pair<std::string, int> GuiDriver::fontOf(WindowHandle window) const {
  const QWidget* widget = impl_->platform_->widget(window);
  if (widget == nullptr) {
    return {};
  }
  // The point size is -1 for a font whose size was set in pixels.
  return {widget->font().family().toStdString(), widget->font().pointSize()};
}

ClientPixels GuiDriver::grabClient(WindowHandle window) const {
  return grabbed(impl_->platform_->clientWidget(window));
}

void GuiDriver::countPaints(WindowHandle window) {
  if (QWidget* widget = impl_->platform_->widget(window)) {
    impl_->paints_->watch(widget);
  }
}

int GuiDriver::paintCount(WindowHandle window) const {
  return impl_->paints_->count(impl_->platform_->widget(window));
}

// The paint counter is the context object: when the driver is destroyed it goes too, and actions
// still pending are dropped.
void GuiDriver::runLater(int milliseconds, std::function<void()> action) {
  QTimer::singleShot(milliseconds, impl_->paints_.get(), std::move(action));
}

// Makes at least one pass, even for 0 milliseconds.
void GuiDriver::processEvents(int milliseconds) {
  const QDeadlineTimer deadline(milliseconds);
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A plain processEvents() call can leave objects passed to deleteLater() alive; this deletes
    // them, so closed windows are really gone afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (!deadline.hasExpired());
}

}  // namespace lundrove::platform::qt
