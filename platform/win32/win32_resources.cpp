// Menus, bitmaps and icons of the Win32 backend, loaded from the
// executable's own resources with the system's resource calls.
#include <string>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"

namespace lundrove::platform::win32 {
namespace {

// Loads menus, bitmaps and icons from the executable and hands them out as numbered handles, each
// number leading through a map to the system's object. A failed load returns an empty handle and
// uses up no number. A menu's entry also records the window it is attached to and whether it is
// dead, because the system destroys an attached menu together with its window. When item states
// are read, grayed and disabled both count as MF_GRAYED and other flags are dropped.
int stateOf(UINT flags) {
  return (flags & (MF_GRAYED | MF_DISABLED)) != 0 ? static_cast<int>(MF_GRAYED)
                                                  : static_cast<int>(MF_ENABLED);
}

}  // namespace

MenuHandle Win32Platform::loadMenu(std::uint16_t templateId) {
  const HMENU menu = LoadMenuW(instance_, MAKEINTRESOURCEW(templateId));
  if (menu == nullptr) {
    return {};
  }
  const MenuHandle handle{nextMenu_++};
  menus_.emplace(handle.value, MenuEntry{menu, {}, false});
  return handle;
}

bool Win32Platform::doSetMenu(WindowHandle window, MenuHandle menu) {
  const WindowEntry* entry = &live(window);
  MenuEntry* next = nullptr;
  if (menu) {
    const auto it = menus_.find(menu.value);
    // The checks come before SetMenu, so that a refused menu leaves the window with the one it
    // had.
    if (it == menus_.end() || it->second.dead) {
      return false;
    }
    // A menu belongs to one window at a time, but setting it again on its own window is allowed.
    if (it->second.attachedTo && it->second.attachedTo != window) {
      return false;
    }
    next = &it->second;
  }
  // A null menu takes the present one off the window; SetMenu does not destroy the one it
  // replaces.
  if (SetMenu(entry->hwnd, next != nullptr ? next->menu : nullptr) == FALSE) {
    return false;
  }
  // A menu that leaves the window stays usable.
  for (auto& [value, other] : menus_) {
    if (other.attachedTo == window && &other != next) {
      other.attachedTo = {};
    }
  }
  if (next != nullptr) {
    next->attachedTo = window;
  }
  return true;
}

void Win32Platform::doSetMenuItemGrayed(MenuHandle menu, std::uint32_t id, bool grayed) {
  const MenuEntry& entry = menus_.at(menu.value);
  const UINT flag = grayed ? MF_GRAYED : MF_ENABLED;
  EnableMenuItem(entry.menu, id, MF_BYCOMMAND | flag);
  // A change of state does not repaint the menu bar by itself, so the bar is redrawn if the menu
  // is on a live window.
  if (const WindowEntry* window = find(entry.attachedTo)) {
    DrawMenuBar(window->hwnd);
  }
}

int Win32Platform::menuItemState(MenuHandle menu, std::uint32_t id) const {
  const auto it = menus_.find(menu.value);
  if (it == menus_.end() || it->second.dead || IsMenu(it->second.menu) == FALSE) {
    return -1;
  }
  const UINT flags = GetMenuState(it->second.menu, id, MF_BYCOMMAND);
  // This must be tested before the flag bits: -1 has every bit set, so an unknown id would
  // otherwise read as grayed.
  if (flags == static_cast<UINT>(-1)) {
    return -1;
  }
  return stateOf(flags);
}

BitmapHandle Win32Platform::loadBitmap(std::string_view name) {
  if (name.empty()) {
    return {};
  }
  const std::wstring resourceName = toWide(name);
  const HBITMAP bitmap = LoadBitmapW(instance_, resourceName.c_str());
  if (bitmap == nullptr) {
    return {};
  }
  const BitmapHandle handle{nextBitmap_++};
  bitmaps_.emplace(handle.value, bitmap);
  return handle;
}

std::optional<Size> Win32Platform::bitmapSize(BitmapHandle bitmap) const {
  const auto it = bitmaps_.find(bitmap.value);
  BITMAP info{};
  if (it == bitmaps_.end() || GetObjectW(it->second, sizeof(info), &info) == 0) {
    return std::nullopt;
  }
  return Size{info.bmWidth, info.bmHeight};
}

IconHandle Win32Platform::loadIcon(std::uint16_t groupId) {
  // The group's image nearest each of the system's two icon sizes.
  const auto load = [&](int width, int height) {
    return static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(groupId), IMAGE_ICON, width,
                                         height, LR_DEFAULTCOLOR));
  };
  const HICON big = load(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  const HICON little = load(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
  // Both sizes or none: an image loaded without its partner is destroyed here, since no entry
  // would hold it.
  if (big == nullptr || little == nullptr) {
    if (big != nullptr)
      DestroyIcon(big);
    if (little != nullptr)
      DestroyIcon(little);
    return {};
  }
  const IconHandle handle{nextIcon_++};
  icons_.emplace(handle.value, IconEntry{big, little});
  return handle;
}

}  // namespace lundrove::platform::win32
