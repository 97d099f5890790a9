// Windows and controls of the Win32 backend: classes, creation, destruction,
// showing, texts, geometry, focus, fonts, pictures and repaints.
#include <algorithm>
#include <string>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"

namespace lundrove::platform::win32 {
namespace {

// Creates windows and controls and ties each system window to a numbered handle through two maps,
// windows_ from number to entry and byHwnd_ back again. Messages enter at windowProcedure, which
// finds the platform in the window's user data, turns the window into its handle and passes
// selected messages to the program's procedure through deliver. Windows the system made itself get
// an entry in adopt when first met, and forget drops entries whose window is gone. systemClassName
// gives null for the kinds that are no controls.
const wchar_t* systemClassName(WindowKind kind) {
  switch (kind) {
    case WindowKind::Static:
      return L"STATIC";
    case WindowKind::Edit:
      return L"EDIT";
    case WindowKind::ListBox:
      return L"LISTBOX";
    case WindowKind::Button:
      return L"BUTTON";
    case WindowKind::TopLevel:
    case WindowKind::Dialog:
      break;
  }
  return nullptr;
}

// The kind of a window the system made, from its class name.
WindowKind kindOfSystemWindow(HWND window) {
  wchar_t name[64] = {};
  const int length = GetClassNameW(window, name, 64);
  std::string narrow;
  for (int i = 0; i < length; ++i) {
    const wchar_t c = name[i];
    narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  // "#32770" is the class name the system gives its dialog boxes. A name that is neither this nor
  // a known control counts as a top-level window.
  if (narrow == "#32770") {
    return WindowKind::Dialog;
  }
  return controlKindOf(narrow).value_or(WindowKind::TopLevel);
}

HBRUSH stockBrush(std::uint32_t brush) {
  return static_cast<HBRUSH>(GetStockObject(static_cast<int>(brush)));
}

std::wstring windowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) {
    return {};
  }
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int read = GetWindowTextW(window, text.data(), length + 1);
  // The system may announce a longer text than it then copies, so the string is cut to what was
  // read. This also drops the closing NUL: "abc" gets 4 units and keeps 3.
  text.resize(static_cast<std::size_t>(std::max(read, 0)));
  return text;
}

}  // namespace

Win32Platform::Win32Platform(HINSTANCE instance, std::optional<HandedPath> commandLinePath)
    : instance_(instance), commandLinePath_(std::move(commandLinePath)) {}

Win32Platform::~Win32Platform() {
  // Nothing more reaches the procedures: the program's state may be gone.
  std::vector<HWND> topLevel;
  // All procedures are cleared before the first window goes, because DestroyWindow sends
  // WM_DESTROY at once, and one window's end can bring others down with it.
  for (auto& [value, entry] : windows_) {
    entry.procedure = nullptr;
    if (entry.kind == WindowKind::TopLevel || entry.kind == WindowKind::Dialog) {
      topLevel.push_back(entry.hwnd);
    }
  }
  // The windows were collected first because each DestroyWindow leads to forget, which erases from
  // windows_ and would upset a loop over it.
  for (const HWND window : topLevel) {
    // An owned window may already have gone with its owner.
    if (IsWindow(window)) {
      DestroyWindow(window);
    }
  }
  windows_.clear();
  byHwnd_.clear();
  for (const auto& [value, menu] : menus_) {
    // An attached menu was destroyed with its window and must not be destroyed twice; only menus
    // on no window are left to free.
    if (!menu.dead && !menu.attachedTo && IsMenu(menu.menu)) {
      DestroyMenu(menu.menu);
    }
  }
  for (const auto& [value, bitmap] : bitmaps_) {
    DeleteObject(bitmap);
  }
  for (const auto& [value, table] : accelerators_) {
    DestroyAcceleratorTable(table);
  }
  for (const auto& [value, icon] : icons_) {
    DestroyIcon(icon.big);
    DestroyIcon(icon.little);
  }
  // Classes come last, since the system refuses to unregister one that still has windows.
  for (const auto& [key, windowClass] : registeredClasses()) {
    UnregisterClassW(toWide(windowClass.name).c_str(), instance_);
  }
}

HWND Win32Platform::hwnd(WindowHandle window) const {
  const WindowEntry* entry = find(window);
  return entry != nullptr ? entry->hwnd : nullptr;
}

WindowHandle Win32Platform::handleOf(HWND window) const {
  const auto it = byHwnd_.find(window);
  return it != byHwnd_.end() ? WindowHandle{it->second} : WindowHandle{};
}

Win32Platform::WindowEntry* Win32Platform::find(WindowHandle window) {
  const auto it = windows_.find(window.value);
  // An entry can outlive its window for a while, for instance a control destroyed with its parent,
  // so the system is asked as well.
  if (it == windows_.end() || !IsWindow(it->second.hwnd)) {
    return nullptr;
  }
  return &it->second;
}

const Win32Platform::WindowEntry* Win32Platform::find(WindowHandle window) const {
  const auto it = windows_.find(window.value);
  if (it == windows_.end() || !IsWindow(it->second.hwnd)) {
    return nullptr;
  }
  return &it->second;
}

std::optional<LiveWindow> Win32Platform::liveWindow(WindowHandle window) const {
  const WindowEntry* entry = find(window);
  if (entry == nullptr) {
    return std::nullopt;
  }
  return LiveWindow{entry->kind, entry->style};
}

WindowHandle Win32Platform::addWindow(WindowEntry entry) const {
  const WindowHandle handle{nextWindow_++};
  // Assignment replaces any older entry, so a number the system has reused leads to its newest
  // window.
  byHwnd_[entry.hwnd] = handle.value;
  windows_.emplace(handle.value, std::move(entry));
  return handle;
}

// Gives a system window its handle, the same one each time while it is known. A new entry takes
// its kind and style from the system and has no procedure, so deliver answers 0 for it. It is
// const because queries such as doDialogItem also meet windows for the first time.
WindowHandle Win32Platform::adopt(HWND child) const {
  if (child == nullptr || !IsWindow(child)) {
    return {};
  }
  if (const WindowHandle known = handleOf(child)) {
    return known;
  }
  WindowEntry entry;
  entry.hwnd = child;
  entry.kind = kindOfSystemWindow(child);
  entry.style = static_cast<std::uint32_t>(GetWindowLongW(child, GWL_STYLE));
  return addWindow(std::move(entry));
}

void Win32Platform::forget(HWND window) {
  // The window itself, and whatever the system destroyed with it: its
  // children and the windows it owned. A handle is never given out again,
  // even when the system reuses the window's number.
  std::vector<std::uint32_t> gone;
  for (const auto& [value, entry] : windows_) {
    // The window is also compared by number, because during WM_NCDESTROY it still counts as
    // existing for IsWindow.
    if (entry.hwnd == window || !IsWindow(entry.hwnd)) {
      gone.push_back(value);
    }
  }
  // Erasing is a second pass, as it would invalidate the iterator of the loop above.
  for (const std::uint32_t value : gone) {
    const auto it = windows_.find(value);
    byHwnd_.erase(it->second.hwnd);
    windows_.erase(it);
    for (auto& [menuValue, menu] : menus_) {
      if (menu.attachedTo.value == value) {
        menu.attachedTo = {};
        menu.dead = true;  // the system destroys a window's menu with it
      }
    }
  }
}

std::intptr_t Win32Platform::deliver(WindowHandle window, std::uint32_t message,
                                     std::uintptr_t wParam, std::intptr_t lParam) {
  const WindowEntry* entry = find(window);
  if (entry == nullptr || !entry->procedure) {
    return 0;
  }
  // A copy: the procedure may destroy its own window.
  const WindowProcedure procedure = entry->procedure;
  return procedure(window, message, wParam, lParam);
}

std::intptr_t Win32Platform::commandSource(LPARAM lParam) const {
  // A command from a menu or a menu key has no control and carries 0 here; adopt turns that into
  // an empty handle.
  const WindowHandle control = adopt(reinterpret_cast<HWND>(lParam));
  return static_cast<std::intptr_t>(control.value);
}

LRESULT CALLBACK Win32Platform::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  // The creation data carries the platform pointer that doCreateTopLevel passed as its last
  // argument. It is stored in the window so that later messages, which lack it, can find the
  // platform.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const WindowHandle handle = self != nullptr ? self->handleOf(window) : WindowHandle{};
  // This covers messages sent before the pointer is stored, while the window is being made, and
  // after forget. WM_NCCREATE has to take this way too, since an answer of 0 would stop the
  // creation.
  if (!handle) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  switch (message) {
    case WM_COMMAND:
      self->deliver(handle, message, wParam, self->commandSource(lParam));
      return 0;
    case WM_CLOSE:
      // Never passed on: the close box only asks the window's procedure.
      self->deliver(handle, message, 0, 0);
      // The system's default handling would destroy the window here; returning leaves that
      // decision to the program.
      return 0;
    case WM_DESTROY:
      self->deliver(handle, message, 0, 0);
      return 0;
    case WM_DROPFILES:
      self->deliverDrop(handle, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_NCDESTROY:
      // Entries go only with this last message, so during WM_DESTROY the program's procedure can
      // still use the handles of the window and its controls.
      self->forget(window);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// All classes share windowProcedure. The class's own procedure is not given to the system;
// doCreateTopLevel copies it into each window's entry.
bool Win32Platform::doRegisterClass(const WindowClass& windowClass) {
  const std::wstring name = toWide(windowClass.name);
  WNDCLASSEXW system{};
  system.cbSize = sizeof(system);
  system.style = windowClass.style;
  system.lpfnWndProc = &Win32Platform::windowProcedure;
  system.hInstance = instance_;
  if (const auto icon = icons_.find(windowClass.icon.value); icon != icons_.end()) {
    system.hIcon = icon->second.big;
    system.hIconSm = icon->second.little;
  }
  system.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow, the only one
  // Stock brushes belong to the system and are never deleted here.
  system.hbrBackground = stockBrush(windowClass.background);
  system.lpszClassName = name.c_str();
  return RegisterClassExW(&system) != 0;
}

WindowHandle Win32Platform::doCreateTopLevel(const WindowParams& params,
                                             const WindowClass& windowClass) {
  // For a top-level window this is an owner, not a parent: the new window stays above it and is
  // destroyed with it.
  const HWND owner = params.parent ? live(params.parent).hwnd : nullptr;
  const std::wstring className = toWide(windowClass.name);
  const std::wstring text = toWide(params.text);
  // Until it is known below, the procedure gets nothing: the messages of
  // its making go to the system's default handling.
  const HWND window =
      CreateWindowExW(params.exStyle, className.c_str(), text.c_str(), params.style, params.x,
                      params.y, params.width, params.height, owner, nullptr, instance_, this);
  if (window == nullptr) {
    return {};
  }
  WindowEntry entry;
  entry.hwnd = window;
  entry.kind = WindowKind::TopLevel;
  entry.procedure = windowClass.procedure;
  entry.style = params.style;
  return addWindow(std::move(entry));
}

WindowHandle Win32Platform::doCreateControl(WindowKind kind, const WindowParams& params) {
  const HWND parent = live(params.parent).hwnd;
  const std::wstring text = toWide(params.text);
  const bool picture = kind == WindowKind::Static && (params.style & SS_TYPEMASK) == SS_BITMAP;
  // Controls may overlap (the counter cells lie on the background picture):
  // each one is clipped by the ones made after it, which lie above it.
  std::uint32_t style = params.style | WS_CLIPSIBLINGS;
  if (picture) {
    style &= ~static_cast<std::uint32_t>(WS_VISIBLE);  // no picture yet
  }
  // For a child window the system reads the menu argument as the control's id, by which GetDlgItem
  // finds it.
  const HWND control = CreateWindowExW(params.exStyle, systemClassName(kind), text.c_str(), style,
                                       params.x, params.y, params.width, params.height, parent,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(params.id)),
                                       instance_, nullptr);
  if (control == nullptr) {
    return {};
  }
  // Puts the new control above its earlier siblings, the order the clipping relies on; the flags
  // leave position, size and activation alone.
  SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  WindowEntry entry;
  entry.hwnd = control;
  entry.kind = kind;
  // The entry keeps the style as asked for, without the changes made above, and liveWindow reports
  // that one.
  entry.style = params.style;
  entry.picture = picture;
  // Remembers the wish to be seen apart from the real state: a picture made with WS_VISIBLE has
  // this set but stays hidden until doSetImage gives it a bitmap.
  entry.shown = (params.style & WS_VISIBLE) != 0;
  return addWindow(std::move(entry));
}

void Win32Platform::doDestroyWindow(WindowHandle window) {
  // The system's window is read out first, because the entry may be erased before DestroyWindow
  // returns.
  const HWND target = live(window).hwnd;
  DestroyWindow(target);
  // For a top-level window WM_NCDESTROY has already done this, and the second call finds nothing
  // left under it.
  forget(target);  // controls: the system's classes tell the backend nothing
}

void Win32Platform::doShowWindow(WindowHandle window, int command) {
  WindowEntry* entry = &live(window);
  if (entry->picture) {
    // A picture knows only shown and hidden, so any command but SW_HIDE counts as shown.
    entry->shown = command != SW_HIDE;
    placePicture(*entry);
    return;
  }
  ShowWindow(entry->hwnd, command);
}

void Win32Platform::placePicture(const WindowEntry& entry) {
  // A picture is on screen only with both the wish and a bitmap; SW_SHOWNA shows it without
  // activating it.
  ShowWindow(entry.hwnd, entry.shown && entry.image ? SW_SHOWNA : SW_HIDE);
}

bool Win32Platform::doIsWindowVisible(WindowHandle window) const {
  const WindowEntry* entry = &live(window);
  if (entry->picture) {
    const HWND parent = GetParent(entry->hwnd);
    // Answers from the wish, not the control: a shown picture without a bitmap counts as visible
    // while its parent is, although the control is hidden.
    return entry->shown && (parent == nullptr || IsWindowVisible(parent) != FALSE);
  }
  return IsWindowVisible(entry->hwnd) != FALSE;
}

// Only areas already marked for repaint are painted, as nothing is invalidated here.
void Win32Platform::doUpdateWindow(WindowHandle window) {
  // The window and its controls, at once, without the message loop.
  RedrawWindow(live(window).hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Drawing calls may wait in the thread's batch; this sends them out now.
  GdiFlush();
  lookAtQueue();
}

bool Win32Platform::doSetWindowText(WindowHandle window, std::string_view text) {
  const WindowEntry& entry = live(window);
  const std::wstring wide = toWide(text);
  if (entry.picture) {
    // A picture control would take the text for the name of a bitmap to
    // load and refuse it; its text is only kept, as a picture shows none.
    return DefWindowProcW(entry.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str())) !=
           FALSE;
  }
  return SetWindowTextW(entry.hwnd, wide.c_str()) != FALSE;
}

std::optional<std::string> Win32Platform::doGetWindowText(WindowHandle window) const {
  return fromWide(windowText(live(window).hwnd));
}

std::optional<CheckedPlatform::PathText> Win32Platform::doGetWindowPath(WindowHandle window) const {
  const std::wstring text = windowText(live(window).hwnd);
  std::optional<std::string> path = pathFromWide(text);
  if (!path) {
    return std::nullopt;
  }
  // The size counts UTF-16 units, not the bytes of the path returned: "C:\é" is 4 units but 5
  // bytes in UTF-8.
  return PathText{std::move(*path), text.size()};
}

bool Win32Platform::doSetWindowPath(WindowHandle window, std::string_view path) {
  const std::optional<std::wstring> wide = pathToWide(path);
  if (!wide) {
    return false;
  }
  if (live(window).kind != WindowKind::Edit) {
    // Other windows show Windows-1252 texts: "?" for what it lacks.
    std::string text;
    for (const wchar_t unit : *wide) {
      const auto shown = fromWide(std::wstring_view(&unit, 1));
      text += shown ? *shown : "?";
    }
    return doSetWindowText(window, text);
  }
  return SetWindowTextW(live(window).hwnd, wide->c_str()) != FALSE;
}

std::optional<Rect> Win32Platform::doGetWindowRect(WindowHandle window) const {
  RECT rect{};
  // The rectangle is in screen coordinates, for controls as well.
  if (GetWindowRect(live(window).hwnd, &rect) == FALSE) {
    return std::nullopt;
  }
  return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

std::optional<Size> Win32Platform::doClientSize(WindowHandle window) const {
  RECT rect{};
  if (GetClientRect(live(window).hwnd, &rect) == FALSE) {
    return std::nullopt;
  }
  return Size{rect.right - rect.left, rect.bottom - rect.top};
}

void Win32Platform::doSetFocus(WindowHandle window) {
  const WindowEntry* entry = &live(window);
  // Only a top-level window can be the active one; a control just takes the focus.
  if (isTopLevel(entry->kind)) {
    SetActiveWindow(entry->hwnd);
  }
  SetFocus(entry->hwnd);
}

Size Win32Platform::screenSize() const {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void Win32Platform::doSetDefaultGuiFont(WindowHandle control) {
  SendMessageW(live(control).hwnd, WM_SETFONT,
               reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
}

BitmapHandle Win32Platform::doSetImage(WindowHandle control, BitmapHandle bitmap) {
  WindowEntry* entry = &live(control);
  const BitmapHandle previous = entry->image;
  const auto it = bitmaps_.find(bitmap.value);
  // An unknown or empty handle gives null, which clears the picture.
  HBITMAP shown = it != bitmaps_.end() ? it->second : nullptr;
  entry->image = shown != nullptr ? bitmap : BitmapHandle{};
  // The control takes the picture's size; with none it keeps its own.
  SendMessageW(entry->hwnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
  // Runs after the bitmap is set, because a first bitmap may bring the control on screen and a
  // cleared one hides it.
  placePicture(*entry);
  // The former bitmap is not freed; it stays in bitmaps_ and can be set again.
  return previous;
}

BitmapHandle Win32Platform::doImage(WindowHandle control) const {
  return live(control).image;
}

WindowHandle Win32Platform::doDialogItem(WindowHandle dialog, std::uint32_t id) const {
  // An id the dialog lacks gives a null window, and adopt answers with an empty handle.
  return adopt(GetDlgItem(live(dialog).hwnd, static_cast<int>(id)));
}

}  // namespace lundrove::platform::win32
