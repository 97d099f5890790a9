// List box operations of the Win32 backend: the system's own list box
// messages, unsorted, texts converted both ways.
#include <string>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"

namespace lundrove::platform::win32 {
namespace {

int resultOf(LRESULT result) {
  // LB_ERRSPACE (-2) is a failure too.
  return result < 0 ? LB_ERR : static_cast<int>(result);
}

}  // namespace

void Win32Platform::listReset(WindowHandle list) {
  if (const WindowEntry* entry = findControl(list, WindowKind::ListBox)) {
    SendMessageW(entry->hwnd, LB_RESETCONTENT, 0, 0);
  }
}

int Win32Platform::listAdd(WindowHandle list, std::string_view text) {
  const WindowEntry* entry = findControl(list, WindowKind::ListBox);
  if (entry == nullptr) {
    return LB_ERR;
  }
  const std::wstring line = toWide(text);
  return resultOf(
      SendMessageW(entry->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str())));
}

int Win32Platform::listInsert(WindowHandle list, int index, std::string_view text) {
  const WindowEntry* entry = findControl(list, WindowKind::ListBox);
  if (entry == nullptr) {
    return LB_ERR;
  }
  const int count = listCount(list);
  if (index < -1 || index > count) {
    return LB_ERR;
  }
  const std::wstring line = toWide(text);
  return resultOf(SendMessageW(entry->hwnd, LB_INSERTSTRING, static_cast<WPARAM>(index),
                               reinterpret_cast<LPARAM>(line.c_str())));
}

int Win32Platform::listDelete(WindowHandle list, int index) {
  const WindowEntry* entry = findControl(list, WindowKind::ListBox);
  if (entry == nullptr) {
    return LB_ERR;
  }
  // The selection goes with its line; some list boxes would pass it on to
  // the next one.
  const bool wasSelected = listSelection(list) == index;
  const int left =
      resultOf(SendMessageW(entry->hwnd, LB_DELETESTRING, static_cast<WPARAM>(index), 0));
  if (left != LB_ERR && wasSelected) {
    SendMessageW(entry->hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
  return left;
}

int Win32Platform::listSelection(WindowHandle list) const {
  const WindowEntry* entry = findControl(list, WindowKind::ListBox);
  if (entry == nullptr) {
    return -1;
  }
  return resultOf(SendMessageW(entry->hwnd, LB_GETCURSEL, 0, 0));
}

bool Win32Platform::listSetSelection(WindowHandle list, int index) {
  const WindowEntry* entry = findControl(list, WindowKind::ListBox);
  if (entry == nullptr) {
    return false;
  }
  // A line that does not exist clears the selection, whatever the list box
  // would keep; -1 clears it on purpose (the system answers LB_ERR to both).
  const int count = listCount(list);
  const bool exists = index >= 0 && index < count;
  SendMessageW(entry->hwnd, LB_SETCURSEL, static_cast<WPARAM>(exists ? index : -1), 0);
  return exists || index == -1;
}

int Win32Platform::listCount(WindowHandle list) const {
  const WindowEntry* entry = findControl(list, WindowKind::ListBox);
  if (entry == nullptr) {
    return LB_ERR;
  }
  return resultOf(SendMessageW(entry->hwnd, LB_GETCOUNT, 0, 0));
}

std::optional<std::string> Win32Platform::listText(WindowHandle list, int index) const {
  const WindowEntry* entry = findControl(list, WindowKind::ListBox);
  if (entry == nullptr) {
    return std::nullopt;
  }
  const LRESULT length = SendMessageW(entry->hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) {
    return std::nullopt;
  }
  std::wstring line(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT read = SendMessageW(entry->hwnd, LB_GETTEXT, static_cast<WPARAM>(index),
                                    reinterpret_cast<LPARAM>(line.data()));
  if (read < 0) {
    return std::nullopt;
  }
  line.resize(static_cast<std::size_t>(read));
  return fromWide(line);
}

}  // namespace lundrove::platform::win32
