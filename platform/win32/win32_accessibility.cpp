// Names and values for screen readers, on the Win32 backend, for controls
// whose caption is drawn in a picture rather than in a text of their own.
// Such a control answers the screen reader's request for its accessible
// object (WM_GETOBJECT) with the system's own object for it, whose name and
// value are the ones given here; everything else is the system's.
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"

// After the backend's headers (the contract before the system's), and
// initguid.h first of these: the interfaces' identifiers are defined here,
// not taken from the system's library.
#include <initguid.h>
#include <oleacc.h>

#include <map>
#include <string>

namespace lundrove::platform::win32 {
namespace {

// What a control says, and the procedure it had before it was given words.
struct Words {
  std::wstring name;
  std::wstring value;
  WNDPROC previous = nullptr;
};
// The controls given words, on the program's one thread.
std::map<HWND, Words>& wordsByWindow() {
  static std::map<HWND, Words> words;
  return words;
}

const Words* wordsOf(HWND window) {
  const auto it = wordsByWindow().find(window);
  return it != wordsByWindow().end() ? &it->second : nullptr;
}

// A text for the screen reader, which frees it.
HRESULT answer(const std::wstring& text, BSTR* out) {
  if (out == nullptr) {
    return E_INVALIDARG;
  }
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

bool isSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The system's accessible object of the control, with the control's name
// and value when it has them. A COM object: only Release deletes it, so the
// system's interface needs no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class SpokenObject final : public IAccessible {
 public:
  SpokenObject(IAccessible* system, HWND window) : system_(system), window_(window) {}
  SpokenObject(const SpokenObject&) = delete;
  SpokenObject& operator=(const SpokenObject&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) ||
        IsEqualIID(id, IID_IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return system_->QueryInterface(id, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      system_->Release();
      delete this;
    }
    return left;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return system_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return system_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return system_->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* wrong) override {
    return system_->Invoke(member, id, locale, flags, parameters, result, exception, wrong);
  }

  // IAccessible: the name and the value, then the system's answers.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    const Words* words = wordsOf(window_);
    if (isSelf(child) && words != nullptr && !words->name.empty()) {
      return answer(words->name, name);
    }
    return system_->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    const Words* words = wordsOf(window_);
    if (isSelf(child) && words != nullptr && !words->value.empty()) {
      return answer(words->value, value);
    }
    return system_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return system_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return system_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return system_->get_accChild(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return system_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return system_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return system_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
    return system_->get_accHelp(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return system_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
    return system_->get_accKeyboardShortcut(child, keys);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return system_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return system_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return system_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return system_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return system_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return system_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return system_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return system_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return system_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return system_->put_accValue(child, value);
  }

 private:
  ~SpokenObject() = default;

  IAccessible* system_;
  HWND window_;
  ULONG references_ = 1;
};
#pragma GCC diagnostic pop

LRESULT CALLBACK spokenProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto it = wordsByWindow().find(window);
  if (it == wordsByWindow().end()) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  const WNDPROC previous = it->second.previous;
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
    IAccessible* system = nullptr;
    if (SUCCEEDED(CreateStdAccessibleObject(window, static_cast<LONG>(OBJID_CLIENT),
                                            IID_IAccessible, reinterpret_cast<void**>(&system)))) {
      auto* spoken = new SpokenObject(system, window);
      const LRESULT result = LresultFromObject(IID_IAccessible, wParam, spoken);
      spoken->Release();
      return result;
    }
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    wordsByWindow().erase(it);
  }
  return CallWindowProcW(previous, window, message, wParam, lParam);
}

// The words of a control, which from then on answers with them. The object
// is handed over through COM, started once on the program's one thread.
Words& wordsFor(HWND window) {
  static const bool comStarted = [] {
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return SUCCEEDED(started) || started == RPC_E_CHANGED_MODE;
  }();
  (void)comStarted;  // without COM the system's own object answers
  auto [it, added] = wordsByWindow().try_emplace(window);
  if (added) {
    it->second.previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&spokenProcedure)));
  }
  return it->second;
}

}  // namespace

void Win32Platform::doSetAccessibleName(WindowHandle control, std::string_view name) {
  wordsFor(live(control).hwnd).name = toWide(name);
}

void Win32Platform::doSetAccessibleValue(WindowHandle control, std::string_view value) {
  const HWND window = live(control).hwnd;
  wordsFor(window).value = toWide(value);
  // A screen reader that listens hears the new value.
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, static_cast<LONG>(OBJID_CLIENT), CHILDID_SELF);
}

}  // namespace lundrove::platform::win32
