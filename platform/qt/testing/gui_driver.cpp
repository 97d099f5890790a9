// The GUI test driver over the Qt backend's widgets.
#include "platform/qt/testing/gui_driver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <deque>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_text.h"

namespace lundrove::platform::qt {
namespace {

constexpr int kPollMilliseconds = 10;

QString withoutAmpersands(QString text) {
  return text.remove(u'&');
}

bool sameButtonText(const QString& shown, const QString& wanted) {
  return shown == wanted || withoutAmpersands(shown) == withoutAmpersands(wanted);
}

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

std::string toWin1252(const QString& text) {
  return fromQString(text).value_or("?");
}

BoxInfo describe(const QMessageBox& box) {
  BoxInfo info;
  info.caption = toWin1252(box.windowTitle());
  info.text = toWin1252(box.text());
  info.icon = iconBits(box.icon());
  for (const QAbstractButton* button : box.buttons()) {
    info.buttons.push_back(toWin1252(button->text()));
  }
  // Keep the order in which the buttons were added, not the layout's.
  return info;
}

FileDialogInfo describe(const QFileDialog& dialog) {
  FileDialogInfo info;
  info.title = dialog.windowTitle().toStdString();
  for (const QString& filter : dialog.nameFilters()) {
    info.nameFilters.push_back(filter.toStdString());
  }
  info.defaultSuffix = dialog.defaultSuffix().toStdString();
  info.save = dialog.acceptMode() == QFileDialog::AcceptSave;
  info.confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
  info.fileMustExist = dialog.fileMode() == QFileDialog::ExistingFile;
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    if (qobject_cast<const QPushButton*>(button) != nullptr && button->isVisible()) {
      info.buttons.push_back(button->text().toStdString());
    }
  }
  return info;
}

template <typename T>
T* visibleWindowOfType() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* typed = qobject_cast<T*>(widget); typed != nullptr && typed->isVisible()) {
      return typed;
    }
  }
  return nullptr;
}

bool pressIn(QWidget* window, const QString& text) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (button->isVisible() && button->isEnabled() && sameButtonText(button->text(), text)) {
      button->click();
      return true;
    }
  }
  return false;
}

bool hasWindowFlag(const QWidget* widget, Qt::WindowType flag) {
  return widget != nullptr && widget->windowFlags().testFlag(flag);
}

// Counts paint events of watched widgets.
class PaintCounter final : public QObject {
 public:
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
    return false;
  }

 private:
  struct Root {
    QPointer<QWidget> widget;
    int count = 0;
  };
  std::vector<Root> roots_;
};

}  // namespace

class GuiDriver::Impl {
 public:
  explicit Impl(Platform& platform) : platform_(dynamic_cast<QtPlatform*>(&platform)) {
    if (platform_ == nullptr) {
      qFatal("GuiDriver needs the Qt platform");
    }
    timer_.setInterval(kPollMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }

  enum class Kind : std::uint8_t { Box, FileDialog };
  struct Answer {
    Kind kind = Kind::Box;
    QString button;  // box
    std::function<void()> whileOpen;
    std::optional<QString> path;  // file dialog; none cancels
  };

  // The first waiting answer of a kind, if any.
  std::deque<Answer>::iterator firstOf(Kind kind) {
    return std::find_if(answers_.begin(), answers_.end(),
                        [kind](const Answer& answer) { return answer.kind == kind; });
  }

  // An open box that no answer has been given to yet: a box whose answer
  // runs an action stays open meanwhile, and may open another box.
  QMessageBox* untakenBox() {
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
    if (busy_) {
      return;
    }
    if (const auto next = firstOf(Kind::Box); next != answers_.end()) {
      if (QMessageBox* box = untakenBox()) {
        taken_.emplace_back(box);
        boxes_.push_back(describe(*box));
        Answer answer = std::move(*next);
        answers_.erase(next);
        busy_ = true;
        QPointer<QMessageBox> target = box;
        // Carried out outside the timer's slot: the actions may block.
        QTimer::singleShot(0, [this, target, answer] {
          busy_ = false;
          if (answer.whileOpen)
            answer.whileOpen();
          if (target)
            pressIn(target, answer.button);
        });
        return;
      }
    }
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
        if (!target)
          return;
        if (!answer.path) {
          target->reject();
          return;
        }
        if (auto* edit = target->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
          edit->setText(*answer.path);
        }
        static_cast<QDialog*>(target.data())->accept();  // virtual: the dialog checks
      });
    }
  }

  QtPlatform* platform_;
  QTimer timer_;
  std::unique_ptr<PaintCounter> paints_ = std::make_unique<PaintCounter>();
  std::deque<Answer> answers_;
  std::vector<BoxInfo> boxes_;
  std::vector<QPointer<QMessageBox>> taken_;
  std::vector<FileDialogInfo> fileDialogs_;
  bool busy_ = false;
};

GuiDriver::GuiDriver(Platform& platform) : impl_(std::make_unique<Impl>(platform)) {}
GuiDriver::~GuiDriver() = default;

void GuiDriver::answerNextBox(std::string buttonText, std::function<void()> whileOpen) {
  impl_->answers_.push_back(
      {Impl::Kind::Box, toQString(buttonText), std::move(whileOpen), std::nullopt});
}

void GuiDriver::answerNextFileDialog(std::string utf8Path) {
  impl_->answers_.push_back({Impl::Kind::FileDialog, {}, {}, QString::fromStdString(utf8Path)});
}

void GuiDriver::cancelNextFileDialog() {
  impl_->answers_.push_back({Impl::Kind::FileDialog, {}, {}, std::nullopt});
}

std::size_t GuiDriver::pendingAnswers() const {
  return impl_->answers_.size();
}

const std::vector<BoxInfo>& GuiDriver::boxesSeen() const {
  return impl_->boxes_;
}

const std::vector<FileDialogInfo>& GuiDriver::fileDialogsSeen() const {
  return impl_->fileDialogs_;
}

std::optional<BoxInfo> GuiDriver::openBox() const {
  if (const QMessageBox* box = visibleWindowOfType<QMessageBox>()) {
    return describe(*box);
  }
  return std::nullopt;
}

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
  button->click();
  return true;
}

bool GuiDriver::triggerMenuItem(WindowHandle window, std::uint32_t id) {
  QAction* action = impl_->platform_->menuAction(window, id);
  if (action == nullptr || !action->isEnabled()) {
    return false;
  }
  action->trigger();
  return true;
}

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
  line->setText(QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size())));
  return true;
}

bool GuiDriver::pressKeys(WindowHandle window, std::string_view keys) {
  QWidget* frame = impl_->platform_->widget(window);
  const QKeySequence sequence =
      QKeySequence::fromString(QString::fromUtf8(keys.data(), static_cast<qsizetype>(keys.size())),
                               QKeySequence::PortableText);
  if (frame == nullptr || sequence.isEmpty()) {
    return false;
  }
  frame->activateWindow();
  QApplication::processEvents();
  QWidget* target = frame->focusWidget() != nullptr ? frame->focusWidget() : frame;
  const QKeyCombination key = sequence[0];
  QTest::keyClick(target, key.key(), key.keyboardModifiers());
  return true;
}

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
    target = target->isWindow() ? nullptr : target->parentWidget();
  }
  if (target == nullptr) {
    return false;
  }
  QMimeData data;
  QList<QUrl> list;
  for (const std::string& url : urls) {
    list.append(QUrl(QString::fromStdString(url)));
  }
  data.setUrls(list);
  const QPoint at = target->mapFromGlobal(client->mapToGlobal(point));
  const Qt::DropActions actions =
      copyAllowed ? Qt::CopyAction | Qt::MoveAction | Qt::LinkAction : Qt::MoveAction;
  QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) {
    return false;
  }
  QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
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
  return widget != nullptr && widget->minimumSize() == widget->maximumSize();
}

bool GuiDriver::hasFocus(WindowHandle control) const {
  const QWidget* widget = impl_->platform_->widget(control);
  return widget != nullptr && widget->window()->focusWidget() == widget;
}

std::optional<Rect> GuiDriver::controlRect(WindowHandle control) const {
  const QWidget* widget = impl_->platform_->widget(control);
  if (widget == nullptr) {
    return std::nullopt;
  }
  const QRect r = widget->geometry();
  return Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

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
  return {widget->font().family().toStdString(), widget->font().pointSize()};
}

ClientPixels GuiDriver::grabClient(WindowHandle window) const {
  QWidget* client = impl_->platform_->clientWidget(window);
  if (client == nullptr) {
    return {};
  }
  const QImage image = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ClientPixels pixels;
  pixels.width = image.width();
  pixels.height = image.height();
  pixels.rgb.reserve(static_cast<std::size_t>(pixels.width) *
                     static_cast<std::size_t>(pixels.height));
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      pixels.rgb.push_back(line[x] & 0xFFFFFFu);
    }
  }
  return pixels;
}

void GuiDriver::countPaints(WindowHandle window) {
  if (QWidget* widget = impl_->platform_->widget(window)) {
    impl_->paints_->watch(widget);
  }
}

int GuiDriver::paintCount(WindowHandle window) const {
  return impl_->paints_->count(impl_->platform_->widget(window));
}

void GuiDriver::runLater(int milliseconds, std::function<void()> action) {
  QTimer::singleShot(milliseconds, impl_->paints_.get(), std::move(action));
}

void GuiDriver::processEvents(int milliseconds) {
  const QDeadlineTimer deadline(milliseconds);
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (!deadline.hasExpired());
}

}  // namespace lundrove::platform::qt
