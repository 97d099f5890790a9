// List box operations of the Qt backend. Each line keeps its Windows-1252
// text so that it reads back exactly as it was given.
#include <QListWidget>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_text.h"

namespace lundrove::platform::qt {
namespace {

// Holds the original bytes beside the display text, which is converted to Unicode.
constexpr int kTextRole = Qt::UserRole + 1;

// The QByteArray copies the bytes, so the caller's view need not outlive the call. The item has no
// owner until insertItem gives it to the list.
QListWidgetItem* makeLine(std::string_view text) {
  auto* item = new QListWidgetItem(toQString(text));
  item->setData(kTextRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  return item;
}

}  // namespace

// The cast is unchecked: the handle must be that of a list box.
QListWidget& QtPlatform::listWidget(WindowHandle list) const {
  return *static_cast<QListWidget*>(live(list).widget.data());
}

void QtPlatform::doListReset(WindowHandle list) {
  listWidget(list).clear();
}

int QtPlatform::doListAdd(WindowHandle list, std::string_view text) {
  return doListInsert(list, -1, text);
}

int QtPlatform::doListInsert(WindowHandle list, int index, std::string_view text) {
  QListWidget& widget = listWidget(list);
  // -1 appends: with three lines, the new one gets index 3. Taken before the insertion, the count
  // is the new line's index.
  const int at = index == -1 ? widget.count() : index;
  widget.insertItem(at, makeLine(text));
  return at;
}

int QtPlatform::doListDelete(WindowHandle list, int index) {
  QListWidget& widget = listWidget(list);
  // takeItem hands the item's ownership back, so it is deleted here.
  delete widget.takeItem(index);
  return widget.count();
}

int QtPlatform::doListSelection(WindowHandle list) const {
  const QListWidget& widget = listWidget(list);
  // Reads the selection, not the current row, which can remain after the selection is cleared.
  const QList<QListWidgetItem*> selected = widget.selectedItems();
  if (selected.isEmpty()) {
    return -1;
  }
  return widget.row(selected.first());
}

void QtPlatform::doListSelect(WindowHandle list, int index) {
  QListWidget& widget = listWidget(list);
  // A negative index stops after this, leaving no line selected.
  widget.clearSelection();
  if (index >= 0) {
    widget.setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    widget.scrollToItem(widget.item(index));
  }
}

int QtPlatform::doListCount(WindowHandle list) const {
  return listWidget(list).count();
}

std::optional<std::string> QtPlatform::doListText(WindowHandle list, int index) const {
  // Reads the stored bytes, not the shown text; the index must be that of an existing line.
  const QByteArray bytes = listWidget(list).item(index)->data(kTextRole).toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace lundrove::platform::qt
