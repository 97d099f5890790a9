// The yardstick of lundrove.exe's start-up: the barest Win32 window, one
// registered class and one window of the main window's size and style,
// shown and painted once the way the program paints its first frame (the
// window and its children drawn at once, GDI flushed, the queue looked at).
// It then prints "first_frame" and ends with status 0, as the program does
// with LUNDROVE_REPORT_STARTUP set. Linked statically, as lundrove.exe is.
#include <windows.h>

#include <cstdio>

int main() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = L"BARE";
  if (RegisterClassW(&windowClass) == 0) {
    return 1;
  }
  const HWND window =
      CreateWindowExW(0, L"BARE", L"Bare", WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                      CW_USEDEFAULT, 486, 400, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    return 1;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  GdiFlush();
  MSG message{};
  PeekMessageW(&message, nullptr, WM_APP + 0x3FFF, WM_APP + 0x3FFF, PM_NOREMOVE);
  std::puts("first_frame");
  std::fflush(stdout);
  return 0;
}
