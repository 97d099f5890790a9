#pragma once

// The widgets behind the edit and list box controls, where the system's
// controls behave otherwise than Qt's.

#include <qdrawutil.h>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

namespace lundrove::platform::qt {

// The classic sunken edge of WS_EX_CLIENTEDGE: two pixels on the control's
// outermost pixels, grey and black above and left, white and light grey
// below and right.
inline constexpr int kClientEdge = 2;

// One editable line. With a sunken edge it draws the classic one itself,
// where the style would draw its own frame inside the rectangle.
class EditLine final : public QLineEdit {
 public:
  EditLine(QWidget* parent, bool sunken) : QLineEdit(parent), sunken_(sunken) {
    setFrame(!sunken);
    if (sunken) {
      setTextMargins(kClientEdge + 1, kClientEdge, kClientEdge, kClientEdge);
    }
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    if (sunken_) {
      QPainter painter(this);
      qDrawWinPanel(&painter, rect(), palette(), true);
    }
  }

 private:
  bool sunken_;
};

// A single-selection list box. Once a line is selected, the user cannot
// leave it without one: a click beside the lines, a Ctrl+click or
// Ctrl+Space on the selected line keep it; only the program clears it.
// Lines are cut at the list's edge, not shortened with an ellipsis.
class ListBox final : public QListWidget {
 public:
  ListBox(QWidget* parent, bool sunken) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    if (sunken) {
      setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    } else {
      setFrameShape(QFrame::NoFrame);
    }
  }

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override {
    if (!index.isValid()) {
      return QItemSelectionModel::NoUpdate;
    }
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    if (command.testFlag(QItemSelectionModel::Deselect) ||
        command.testFlag(QItemSelectionModel::Toggle)) {
      return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return command;
  }
};

}  // namespace lundrove::platform::qt
