// List box operations of the Win32 backend: the system's own list box
// messages, unsorted, texts converted both ways.
#include <string>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"

namespace lundrove::platform::win32 {
namespace {

// Turns each list request into messages to the control that listWindow names. No copy of the rows
// is kept here, so the control itself is the only store and each answer is read from it afresh.
// Texts go in through toWide and come back through fromWide, while positions and counts pass
// through resultOf, which folds any negative reply into LB_ERR.
int resultOf(LRESULT result) {
  // LB_ERRSPACE (-2) is a failure too.
  return result < 0 ? LB_ERR : static_cast<int>(result);
}

}  // namespace

void Win32Platform::doListReset(WindowHandle list) {
  SendMessageW(listWindow(list), LB_RESETCONTENT, 0, 0);
}

int Win32Platform::doListAdd(WindowHandle list, std::string_view text) {
  const std::wstring line = toWide(text);
  return resultOf(
      SendMessageW(listWindow(list), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str())));
}

int Win32Platform::doListInsert(WindowHandle list, int index, std::string_view text) {
  const std::wstring line = toWide(text);
  // An index of -1 would survive the cast as all one bits, which the system takes as "append at
  // the end".
  return resultOf(SendMessageW(listWindow(list), LB_INSERTSTRING, static_cast<WPARAM>(index),
                               reinterpret_cast<LPARAM>(line.c_str())));
}

int Win32Platform::doListDelete(WindowHandle list, int index) {
  return resultOf(SendMessageW(listWindow(list), LB_DELETESTRING, static_cast<WPARAM>(index), 0));
}

int Win32Platform::doListSelection(WindowHandle list) const {
  // LB_ERR comes back for a list with no selection as well as for a failure.
  return resultOf(SendMessageW(listWindow(list), LB_GETCURSEL, 0, 0));
}

void Win32Platform::doListSelect(WindowHandle list, int index) {
  SendMessageW(listWindow(list), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int Win32Platform::doListCount(WindowHandle list) const {
  return resultOf(SendMessageW(listWindow(list), LB_GETCOUNT, 0, 0));
}

std::optional<std::string> Win32Platform::doListText(WindowHandle list, int index) const {
  const HWND window = listWindow(list);
  const LRESULT length = SendMessageW(window, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) {
    return std::nullopt;
  }
  // The length leaves out the closing NUL that LB_GETTEXT also writes: a text of 5 units needs
  // room for 6, and the resize below drops the sixth.
  std::wstring line(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT read = SendMessageW(window, LB_GETTEXT, static_cast<WPARAM>(index),
                                    reinterpret_cast<LPARAM>(line.data()));
  if (read < 0) {
    return std::nullopt;
  }
  line.resize(static_cast<std::size_t>(read));
  return fromWide(line);
}

}  // namespace lundrove::platform::win32
