// Modeless dialogs of the Win32 backend, made by the system's dialog
// manager from the executable's dialog templates.
#include <utility>

#include "platform/win32/win32_backend.h"

namespace lundrove::platform::win32 {
namespace {

// Handed to the dialog procedure through WM_INITDIALOG's lParam.
struct DialogCreation {
  Win32Platform* platform;
  WindowProcedure procedure;
};

}  // namespace

INT_PTR CALLBACK Win32Platform::dialogProcedure(HWND dialog, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* creation = reinterpret_cast<DialogCreation*>(lParam);
    Win32Platform& self = *creation->platform;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&self));
    WindowEntry entry;
    entry.hwnd = dialog;
    entry.kind = WindowKind::Dialog;
    entry.procedure = std::move(creation->procedure);
    entry.style = static_cast<std::uint32_t>(GetWindowLongW(dialog, GWL_STYLE));
    const WindowHandle handle = self.addWindow(std::move(entry));
    // wParam: the control that gets the focus, the first tab stop.
    const WindowHandle focus = self.adopt(reinterpret_cast<HWND>(wParam));
    const std::intptr_t result =
        self.deliver(handle, WM_INITDIALOG, static_cast<std::uintptr_t>(focus.value), 0);
    return result != 0 ? TRUE : FALSE;
  }
  auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(dialog, DWLP_USER));
  const WindowHandle handle = self != nullptr ? self->handleOf(dialog) : WindowHandle{};
  if (!handle) {
    return FALSE;
  }
  switch (message) {
    case WM_COMMAND:
      self->deliver(handle, message, wParam, self->commandSource(lParam));
      return TRUE;
    case WM_CLOSE:
      // Handled here: the dialog manager would turn it into IDCANCEL.
      self->deliver(handle, message, 0, 0);
      return TRUE;
    case WM_DESTROY:
      self->deliver(handle, message, 0, 0);
      return TRUE;
    case WM_NCDESTROY:
      self->forget(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

WindowHandle Win32Platform::doCreateDialog(std::uint16_t templateId, WindowHandle parent,
                                           WindowProcedure procedure) {
  const HWND parentWindow = parent ? live(parent).hwnd : nullptr;
  DialogCreation creation{this, std::move(procedure)};
  const HWND dialog =
      CreateDialogParamW(instance_, MAKEINTRESOURCEW(templateId), parentWindow,
                         &Win32Platform::dialogProcedure, reinterpret_cast<LPARAM>(&creation));
  if (dialog == nullptr) {
    return {};  // no such template, or the procedure destroyed its dialog
  }
  return handleOf(dialog);
}

}  // namespace lundrove::platform::win32
