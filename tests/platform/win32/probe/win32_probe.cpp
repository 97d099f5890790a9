// Tells the real-window run where the program's windows and controls are
// and what they show, from inside the same Wine session:
//   win32_probe client CLASS   client area origin of the visible window of CLASS
//   win32_probe frame [tool]   left and top frame widths of a captioned window
//                              (a tool window's with "tool")
//   win32_probe item ID        centre of control ID in the visible dialog that has it
//   win32_probe text ID        that control's text, in UTF-8
// Prints "x y" (or the text) and exits 0; exits 1 when nothing matches.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

struct Search {
  int id = 0;
  HWND control = nullptr;
};

BOOL CALLBACK findItem(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (IsWindowVisible(window) && std::wcscmp(className, L"#32770") == 0) {
    if (const HWND control = GetDlgItem(window, search->id)) {
      search->control = control;
      return FALSE;
    }
  }
  return TRUE;
}

HWND dialogItem(const char* idText) {
  Search search;
  search.id = std::atoi(idText);
  EnumWindows(&findItem, reinterpret_cast<LPARAM>(&search));
  return search.control;
}

std::string utf8(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "frame") {
    RECT frame{0, 0, 0, 0};
    const bool tool = argc > 2 && std::string(argv[2]) == "tool";
    AdjustWindowRectEx(&frame, WS_CAPTION, FALSE, tool ? WS_EX_TOOLWINDOW : 0);
    std::printf("%ld %ld\n", -frame.left, -frame.top);
    return 0;
  }
  if (argc < 3) {
    return 2;
  }
  if (mode == "client") {
    std::wstring className;
    for (const char* c = argv[2]; *c != '\0'; ++c) {
      className.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    }
    const HWND window = FindWindowW(className.c_str(), nullptr);
    POINT origin{0, 0};
    if (window == nullptr || !IsWindowVisible(window) || !ClientToScreen(window, &origin)) {
      return 1;
    }
    std::printf("%ld %ld\n", origin.x, origin.y);
    return 0;
  }
  const HWND control = dialogItem(argv[2]);
  if (control == nullptr) {
    return 1;
  }
  if (mode == "item") {
    RECT rect{};
    GetWindowRect(control, &rect);
    std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    return 0;
  }
  if (mode == "text") {
    // A message, not GetWindowTextW: that one reads no edit line of another
    // process.
    wchar_t buffer[1024] = {};
    const LRESULT length =
        SendMessageW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer));
    const std::wstring text(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
    std::printf("%s\n", utf8(text).c_str());
    return 0;
  }
  return 2;
}
