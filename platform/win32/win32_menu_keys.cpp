// Menu keys of the Win32 backend: the executable's accelerator tables,
// translated by the system for the windows given one.
#include <vector>

#include "platform/win32/win32_backend.h"

namespace lundrove::platform::win32 {

AcceleratorHandle Win32Platform::loadAccelerators(std::uint16_t templateId) {
  const HACCEL table = LoadAcceleratorsW(instance_, MAKEINTRESOURCEW(templateId));
  if (table == nullptr) {
    return {};
  }
  // Only the keys every backend takes: letters, digits and F1 to F12, as
  // virtual keys, with any of Ctrl, Shift and Alt.
  const int count = CopyAcceleratorTableW(table, nullptr, 0);
  std::vector<ACCEL> entries(static_cast<std::size_t>(count > 0 ? count : 0));
  CopyAcceleratorTableW(table, entries.data(), count);
  for (const ACCEL& entry : entries) {
    const WORD key = entry.key;
    const bool taken =
        (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || (key >= VK_F1 && key <= VK_F12);
    if ((entry.fVirt & FVIRTKEY) == 0 || !taken) {
      DestroyAcceleratorTable(table);
      return {};
    }
  }
  const AcceleratorHandle handle{nextAccelerators_++};
  accelerators_.emplace(handle.value, table);
  return handle;
}

bool Win32Platform::doSetAccelerators(WindowHandle window, AcceleratorHandle table) {
  if (table && !accelerators_.contains(table.value)) {
    return false;
  }
  live(window).accelerators = table;
  return true;
}

bool Win32Platform::translateKey(MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) {
    return false;
  }
  // The keys of the window the focus is in; a box or dialog has none.
  const HWND root = GetAncestor(message.hwnd, GA_ROOT);
  const WindowEntry* entry = find(handleOf(root));
  if (entry == nullptr || !entry->accelerators) {
    return false;
  }
  const auto table = accelerators_.find(entry->accelerators.value);
  return table != accelerators_.end() && TranslateAcceleratorW(root, table->second, &message) != 0;
}

}  // namespace lundrove::platform::win32
