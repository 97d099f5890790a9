// Message boxes of the Win32 backend: the system's own box, whose buttons
// are given the French texts as it opens, so that they read "&Oui", "&Non"
// and "OK" on a system of any language. The box keeps everything else of
// the system's: its icon, sound, layout, keyboard and its own loop, in which
// the other windows keep working (a box without owner blocks none). A quit
// asked meanwhile ends it unanswered, as the system does.
#include <string>
#include <vector>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"

namespace lundrove::platform::win32 {
namespace {

struct BoxButton {
  int id;
  const char* text;  // Windows-1252
};

std::vector<BoxButton> buttonsFor(std::uint32_t type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Annuler"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abandonner"}, {IDRETRY, "&Recommencer"}, {IDIGNORE, "&Ignorer"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Oui"}, {IDNO, "&Non"}, {IDCANCEL, "Annuler"}};
    case MB_YESNO:
      return {{IDYES, "&Oui"}, {IDNO, "&Non"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "&Recommencer"}, {IDCANCEL, "Annuler"}};
    default:
      return {{IDOK, "OK"}};
  }
}

// The box about to open. Boxes open one at a time on the one thread: a box
// opened from inside another's loop comes after that one is shown, when the
// hook of the first is already gone.
struct PendingBox {
  HHOOK hook = nullptr;
  const std::vector<BoxButton>* buttons = nullptr;
  HWND owner = nullptr;
};
PendingBox pending;

bool isDialogWindow(HWND window) {
  wchar_t name[8] = {};
  return GetClassNameW(window, name, 8) == 6 && std::wstring_view(name) == L"#32770";
}

LRESULT CALLBACK boxHook(int code, WPARAM wParam, LPARAM lParam) {
  const HHOOK hook = pending.hook;
  const auto box = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && pending.buttons != nullptr && isDialogWindow(box)) {
    for (const BoxButton& button : *pending.buttons) {
      SetDlgItemTextW(box, button.id, toWide(button.text).c_str());
    }
    if (pending.owner != nullptr) {
      EnableWindow(pending.owner, TRUE);  // the owner keeps working, as every window does
    }
    pending = {};
    UnhookWindowsHookEx(hook);
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

int Win32Platform::messageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                              std::uint32_t type) {
  if (quitPending_) {
    return 0;  // the program is ending: no box opens
  }
  const HWND ownerWindow = hwnd(owner);
  const std::vector<BoxButton> buttons = buttonsFor(type);
  const std::wstring shownText = toWide(text);
  const std::wstring shownCaption = toWide(caption);
  pending.buttons = &buttons;
  pending.owner = ownerWindow;
  pending.hook = SetWindowsHookExW(WH_CBT, &boxHook, nullptr, GetCurrentThreadId());
  if (pending.hook == nullptr) {
    pending = {};
    return 0;  // no box with the system's language on its buttons
  }
  int result = MessageBoxW(ownerWindow, shownText.c_str(), shownCaption.c_str(), type);
  if (quitPending_) {
    result = 0;  // ended by a quit: its answer, if any, is not acted on
  }
  if (pending.hook != nullptr) {
    UnhookWindowsHookEx(pending.hook);  // the box never opened
    pending = {};
  }
  return result;
}

}  // namespace lundrove::platform::win32
