// Message boxes of the Qt backend: non-modal, each with its own loop, so
// that every other window keeps working while a box waits for its answer.
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_text.h"

namespace lundrove::platform::qt {
namespace {

struct BoxButton {
  const char* text;  // Windows-1252
  int result;
};

std::vector<BoxButton> buttonsFor(std::uint32_t type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{"OK", IDOK}, {"Annuler", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{"&Abandonner", IDABORT}, {"&Recommencer", IDRETRY}, {"&Ignorer", IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{"&Oui", IDYES}, {"&Non", IDNO}, {"Annuler", IDCANCEL}};
    case MB_YESNO:
      return {{"&Oui", IDYES}, {"&Non", IDNO}};
    case MB_RETRYCANCEL:
      return {{"&Recommencer", IDRETRY}, {"Annuler", IDCANCEL}};
    default:
      return {{"OK", IDOK}};
  }
}

QMessageBox::Icon iconFor(std::uint32_t type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// An invisible mark where a line may break.
constexpr char16_t kBreakMark = 0x200B;

// The text with a break mark between the letters of every word too wide
// for the narrowest text the box gives it: the box wraps its text at word
// ends, and a long word (a file name, a path) would otherwise run past the
// box and the screen. Words that fit are left whole.
QString breakableText(const QString& text, const QFont& font, int narrowest) {
  const QFontMetrics metrics(font);
  QString out;
  out.reserve(text.size() * 2);
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = start;
    while (end < text.size() && !text[end].isSpace()) {
      ++end;
    }
    const QString word = text.mid(start, end - start);
    if (metrics.horizontalAdvance(word) > narrowest) {
      for (qsizetype i = 0; i < word.size(); ++i) {
        out.append(word[i]);
        const bool pair = word[i].isHighSurrogate();
        if (i + 1 < word.size() && !pair) {
          out.append(QChar(kBreakMark));
        }
      }
    } else {
      out.append(word);
    }
    while (end < text.size() && text[end].isSpace()) {
      out.append(text[end]);
      ++end;
    }
    start = end;
  }
  return out;
}

// The narrowest width the box's text may get: a quarter of the screen's,
// well below the half the box takes at most before it wraps.
int narrowestTextWidth(const QWidget& box) {
  const QScreen* screen = box.screen();
  const int width = screen != nullptr ? screen->availableGeometry().width() : 640;
  return std::max(80, width / 4);
}

}  // namespace

int QtPlatform::messageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                           std::uint32_t type) {
  const QString shownText = toQString(text);
  const QString shownCaption = toQString(caption);
  QPointer<QMessageBox> box = new QMessageBox(widget(owner));
  box->setWindowModality(Qt::NonModal);
  box->setWindowTitle(shownCaption);
  box->setTextFormat(Qt::PlainText);
  box->setText(breakableText(shownText, box->font(), narrowestTextWidth(*box)));
  // A screen reader reads the text without the break marks.
  if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    label->setAccessibleName(shownText);
  }
  box->setIcon(iconFor(type));

  // Only a box with a Cancel button, or a single OK, can be closed without
  // an answer; the others have no close box, as on the system.
  const std::vector<BoxButton> buttons = buttonsFor(type);
  std::vector<std::pair<QPushButton*, int>> results;
  QPushButton* escape = nullptr;
  for (const BoxButton& button : buttons) {
    const bool cancels = button.result == IDCANCEL || (buttons.size() == 1);
    QPushButton* pushButton = box->addButton(
        toQString(button.text), cancels ? QMessageBox::RejectRole : QMessageBox::ActionRole);
    results.emplace_back(pushButton, button.result);
    if (cancels)
      escape = pushButton;
  }
  box->setDefaultButton(results.front().first);
  // No minimise or maximise button, as on the system: a minimised box
  // would be lost while it waits.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (escape != nullptr) {
    box->setEscapeButton(escape);
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  }
  box->setWindowFlags(flags);

  QEventLoop loop;
  QObject::connect(box, &QMessageBox::finished, &loop, &QEventLoop::quit);
  QObject::connect(box, &QMessageBox::buttonClicked, &loop, &QEventLoop::quit);
  QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
  if (quitPending_) {
    delete box.data();
    return 0;  // the program is ending: no box opens
  }
  box->show();
  const bool answered = waitForAnswer(loop);
  if (box.isNull()) {
    return 0;  // taken away with its owner
  }
  if (!answered) {
    delete box.data();
    return 0;  // ended by a quit: its answer, if any, is not acted on
  }
  int result = 0;
  const QAbstractButton* clicked = box->clickedButton();
  for (const auto& [button, id] : results) {
    if (button == clicked)
      result = id;
  }
  delete box.data();
  return result;
}

}  // namespace lundrove::platform::qt
