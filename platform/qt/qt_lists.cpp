// List box operations of the Qt backend. Each line keeps its Windows-1252
// text so that it reads back exactly as it was given.
#include <QListWidget>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_text.h"

namespace lundrove::platform::qt {
namespace {

// Works list boxes by looking up the control behind the handle on each call and answering with an
// error value when there is none. A line carries two forms of its text: the decoded one that is
// drawn, and the raw bytes under kTextRole, which listText reads back. The widget itself holds the
// selection; listDelete reads it before removing a line and then puts it right through
// listSetSelection.
constexpr int kTextRole = Qt::UserRole + 1;

// The byte array is built with an explicit length, so a zero byte inside the text survives. The
// item has no list yet; insertItem takes ownership of it.
QListWidgetItem* makeLine(std::string_view text) {
  auto* item = new QListWidgetItem(toQString(text));
  item->setData(kTextRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  return item;
}

}  // namespace

void QtPlatform::listReset(WindowHandle list) {
  if (WindowEntry* entry = findControl(list, WindowKind::ListBox)) {
    static_cast<QListWidget*>(entry->widget.data())->clear();
  }
}

int QtPlatform::listAdd(WindowHandle list, std::string_view text) {
  return listInsert(list, -1, text);
}

int QtPlatform::listInsert(WindowHandle list, int index, std::string_view text) {
  WindowEntry* entry = findControl(list, WindowKind::ListBox);
  if (entry == nullptr) {
    return LB_ERR;
  }
  auto* widget = static_cast<QListWidget*>(entry->widget.data());
  const int count = widget->count();
  // With three lines, -1 and 3 both append at 3, while -2 and 4 are refused.
  const int at = index == -1 ? count : index;
  if (at < 0 || at > count) {
    return LB_ERR;
  }
  widget->insertItem(at, makeLine(text));
  return at;
}

int QtPlatform::listDelete(WindowHandle list, int index) {
  WindowEntry* entry = findControl(list, WindowKind::ListBox);
  if (entry == nullptr) {
    return LB_ERR;
  }
  auto* widget = static_cast<QListWidget*>(entry->widget.data());
  if (index < 0 || index >= widget->count()) {
    return LB_ERR;
  }
  // The selection follows its line, and goes with it, as on the system;
  // Qt would move it to the next line instead.
  const int selected = listSelection(list);
  // takeItem gives up ownership, so the item must be deleted here.
  delete widget->takeItem(index);
  const int next = selected == index ? -1 : (selected > index ? selected - 1 : selected);
  if (listSelection(list) != next) {
    (void)listSetSelection(list, next);
  }
  return widget->count();
}

int QtPlatform::listSelection(WindowHandle list) const {
  const WindowEntry* entry = findControl(list, WindowKind::ListBox);
  if (entry == nullptr) {
    return -1;
  }
  const auto* widget = static_cast<const QListWidget*>(entry->widget.data());
  // Asks for selected items, not the current row, because clearSelection leaves the current row
  // set.
  const QList<QListWidgetItem*> selected = widget->selectedItems();
  if (selected.isEmpty()) {
    return -1;
  }
  return widget->row(selected.first());
}

bool QtPlatform::listSetSelection(WindowHandle list, int index) {
  WindowEntry* entry = findControl(list, WindowKind::ListBox);
  if (entry == nullptr) {
    return false;
  }
  auto* widget = static_cast<QListWidget*>(entry->widget.data());
  // Cleared before the range check, so an index out of range also drops the selection, though only
  // -1 reports success.
  widget->clearSelection();
  if (index < 0 || index >= widget->count()) {
    return index == -1;
  }
  widget->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  widget->scrollToItem(widget->item(index));
  return true;
}

int QtPlatform::listCount(WindowHandle list) const {
  const WindowEntry* entry = findControl(list, WindowKind::ListBox);
  if (entry == nullptr) {
    return LB_ERR;
  }
  return static_cast<const QListWidget*>(entry->widget.data())->count();
}

std::optional<std::string> QtPlatform::listText(WindowHandle list, int index) const {
  const WindowEntry* entry = findControl(list, WindowKind::ListBox);
  if (entry == nullptr) {
    return std::nullopt;
  }
  const auto* widget = static_cast<const QListWidget*>(entry->widget.data());
  if (index < 0 || index >= widget->count()) {
    return std::nullopt;
  }
  const QByteArray bytes = widget->item(index)->data(kTextRole).toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace lundrove::platform::qt
