// Names and values for screen readers, on the Win32 backend: annotations of
// a control's accessible object through the system's annotation service,
// for controls whose caption is drawn in a picture rather than in a text of
// their own.
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"

// After the backend's headers (the contract before the system's), and
// initguid.h first of these: the service's identifiers are defined here.
#include <initguid.h>
#include <oleacc.h>

#include <string>

namespace lundrove::platform::win32 {
namespace {

// The service, made on first use on the program's one thread; none when the
// system offers none (the controls then keep the names the system gives).
IAccPropServices* annotationService() {
  static IAccPropServices* const service = [] {
    IAccPropServices* made = nullptr;
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(started) && started != RPC_E_CHANGED_MODE) {
      return made;
    }
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&made)))) {
      made = nullptr;
    }
    return made;
  }();
  return service;
}

void annotate(HWND window, const MSAAPROPID& property, std::string_view text) {
  IAccPropServices* service = annotationService();
  if (service == nullptr) {
    return;
  }
  const auto object = static_cast<DWORD>(OBJID_CLIENT);
  if (text.empty()) {
    service->ClearHwndProps(window, object, CHILDID_SELF, &property, 1);
    return;
  }
  const std::wstring shown = toWide(text);
  service->SetHwndPropStr(window, object, CHILDID_SELF, property, shown.c_str());
}

}  // namespace

void Win32Platform::setAccessibleName(WindowHandle control, std::string_view name) {
  if (const WindowEntry* entry = find(control)) {
    annotate(entry->hwnd, PROPID_ACC_NAME, name);
  }
}

bool Win32Platform::setAccessibleValue(WindowHandle control, std::string_view value) {
  const WindowEntry* entry = findControl(control, WindowKind::Static);
  if (entry == nullptr) {
    return false;
  }
  annotate(entry->hwnd, PROPID_ACC_VALUE, value);
  return true;
}

}  // namespace lundrove::platform::win32
