// Keys of menu commands: accelerator tables from the program's resources,
// carried out by shortcuts on the window they are given to.
#include <QKeySequence>
#include <QMenuBar>

#include "platform/qt/qt_backend.h"

namespace lundrove::platform::qt {
namespace {

constexpr std::uint16_t kVirtualKeyF1 = 0x70;
constexpr std::uint16_t kVirtualKeyF12 = 0x7B;

// The key of an entry; nullopt for keys outside the letters, the digits and
// F1-F12, and for entries that name a character rather than a key.
std::optional<QKeyCombination> keyOf(const res::Accelerator& entry) {
  if ((entry.flags & res::kAccelVirtualKey) == 0) {
    return std::nullopt;
  }
  int key = 0;
  if (entry.key >= 'A' && entry.key <= 'Z') {
    key = Qt::Key_A + (entry.key - 'A');
  } else if (entry.key >= '0' && entry.key <= '9') {
    key = Qt::Key_0 + (entry.key - '0');
  } else if (entry.key >= kVirtualKeyF1 && entry.key <= kVirtualKeyF12) {
    key = Qt::Key_F1 + (entry.key - kVirtualKeyF1);
  } else {
    return std::nullopt;
  }
  Qt::KeyboardModifiers modifiers;
  if ((entry.flags & res::kAccelControl) != 0)
    modifiers |= Qt::ControlModifier;
  if ((entry.flags & res::kAccelShift) != 0)
    modifiers |= Qt::ShiftModifier;
  if ((entry.flags & res::kAccelAlt) != 0)
    modifiers |= Qt::AltModifier;
  return QKeyCombination(modifiers, static_cast<Qt::Key>(key));
}

}  // namespace

AcceleratorHandle QtPlatform::loadAccelerators(std::uint16_t templateId) {
  const res::ResourceEntry* entry = resource(res::kResourceTypeAccelerator, templateId);
  if (entry == nullptr) {
    return {};
  }
  auto table = res::parseAcceleratorTable(entry->data);
  if (!table) {
    return {};
  }
  for (const res::Accelerator& key : *table) {
    if (!keyOf(key)) {
      return {};
    }
  }
  const AcceleratorHandle handle{nextAccelerator_++};
  accelerators_.emplace(handle.value, std::move(*table));
  return handle;
}

bool QtPlatform::menuItemGrayed(WindowHandle window, std::uint32_t id) const {
  const WindowEntry* entry = find(window);
  return entry != nullptr && menuItemState(entry->menu, id) == static_cast<int>(MF_GRAYED);
}

bool QtPlatform::doSetAccelerators(WindowHandle window, AcceleratorHandle table) {
  WindowEntry* entry = &live(window);
  const auto keys = accelerators_.find(table.value);
  if (table && keys == accelerators_.end()) {
    return false;
  }
  for (QPointer<QShortcut>& old : entry->shortcuts) {
    delete old.data();
  }
  entry->shortcuts.clear();
  if (!table) {
    return true;
  }
  for (const res::Accelerator& key : keys->second) {
    // The window's own shortcut: it fires only while the focus is in it.
    auto* shortcut = new QShortcut(QKeySequence(*keyOf(key)), entry->widget);
    shortcut->setContext(Qt::WindowShortcut);
    const std::uint16_t id = key.id;
    QObject::connect(shortcut, &QShortcut::activated, shortcut, [this, window, id] {
      if (!menuItemGrayed(window, id)) {
        deliver(window, WM_COMMAND, makeWParam(id, kCommandFromAccelerator), 0);
      }
    });
    entry->shortcuts.emplace_back(shortcut);
  }
  return true;
}

}  // namespace lundrove::platform::qt
