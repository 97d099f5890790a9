// Menus, bitmaps and icons of the Qt backend, built from the program's
// compiled resource file.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_text.h"
#include "platform/res/resource_templates.h"

namespace lundrove::platform::qt {
namespace {

// Turns entries of the compiled resource file into Qt objects and hands them out as numbered
// handles. A load looks up its entry, decodes it and stores the result in a table under the next
// number; an empty handle means that one of these steps failed. A loaded menu belongs to no window
// until doSetMenu attaches it. From then on a triggered item finds its window through the menu
// table and reaches it as WM_COMMAND by way of deliver.
QString fromUtf16(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

// Reads width * height pixels without checking the length of the array, so loadIcon first runs
// wellSized on the colour bitmap.
QImage imageFromBitmap(const res::Bitmap& bitmap) {
  QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
  for (int y = 0; y < bitmap.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bitmap.width; ++x) {
      const std::uint32_t rgb = bitmap.rgb[static_cast<std::size_t>(y * bitmap.width + x)];
      // The top byte is forced to opaque: 0x00C0C0C0 is stored as 0xFFC0C0C0.
      line[x] = 0xFF000000u | rgb;
    }
  }
  return image;
}

QImage imageFromIcon(const res::IconImage& icon) {
  // RGB32 has no usable alpha, so the image must become ARGB32 before the mask can make pixels
  // transparent.
  QImage image = imageFromBitmap(icon.colour).convertToFormat(QImage::Format_ARGB32);
  const int width = icon.colour.width;
  for (int y = 0; y < icon.colour.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const auto at = static_cast<std::size_t>(y * width + x);
      // A mask shorter than the picture leaves the remaining pixels opaque.
      if (at < icon.mask.size() && icon.mask[at]) {
        line[x] = 0;
      }
    }
  }
  return image;
}

// The signs are tested before the product, since a negative side would turn into a huge number in
// size_t. A 32 x 32 bitmap needs exactly 1024 pixels.
bool wellSized(const res::Bitmap& bitmap) {
  return bitmap.width > 0 && bitmap.height > 0 &&
         bitmap.rgb.size() ==
             static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height);
}

}  // namespace

// Null stands both for an entry that is not found and for having no resource file at all.
const res::ResourceEntry* QtPlatform::resource(std::uint16_t type, std::uint16_t number) const {
  return resources_ ? resources_->find(type, number) : nullptr;
}

MenuHandle QtPlatform::loadMenu(std::uint16_t templateId) {
  const res::ResourceEntry* entry = resource(res::kResourceTypeMenu, templateId);
  if (entry == nullptr) {
    return {};
  }
  const auto menuTemplate = res::parseMenuTemplate(entry->data);
  if (!menuTemplate) {
    return {};
  }
  // The number is taken before the items are built because their handlers capture it.
  const MenuHandle handle{nextMenu_++};
  MenuEntry menu;
  // Made without a parent; doSetMenu makes it a child of the window's frame.
  auto* bar = new QMenuBar();
  // A native bar, as on macOS, would leave the window, while layoutFrame reserves room for it
  // inside.
  bar->setNativeMenuBar(false);
  bar->setFixedHeight(kMenuBarHeight);
  menu.bar = bar;

  // Items send their command to whichever window the menu is attached to.
  const auto addCommand = [&](QWidget* owner, const res::MenuItem& item) {
    auto* action = new QAction(fromUtf16(item.text), owner);
    // Being the action's parent does not display it; the bar or popup has to be given the action
    // as well.
    owner->addAction(action);
    action->setEnabled((item.flags & res::kMenuFlagGrayed) == 0);
    const auto id = item.id;
    // The handler keeps the menu's number, not a window, so the same menu can move between windows
    // and a detached one sends nothing. With the action as context, the connection ends when the
    // action is deleted.
    QObject::connect(action, &QAction::triggered, action, [this, handle, id] {
      const auto it = menus_.find(handle.value);
      if (it != menus_.end() && it->second.attachedTo) {
        deliver(it->second.attachedTo, WM_COMMAND, makeWParam(id, 0), 0);
      }
    });
    // If an id occurs twice the first action keeps it, and calls that name the id act on that one.
    menu.actions.emplace(id, action);
  };
  // A lambda cannot name itself, so it receives itself as an argument to descend into nested
  // popups.
  const auto addItems = [&](auto& self, QMenu* popup,
                            const std::vector<res::MenuItem>& items) -> void {
    for (const res::MenuItem& item : items) {
      if (item.isPopup()) {
        self(self, popup->addMenu(fromUtf16(item.text)), item.children);
      } else if (item.isSeparator()) {
        popup->addSeparator();
      } else {
        addCommand(popup, item);
      }
    }
  };
  for (const res::MenuItem& item : menuTemplate->items) {
    if (item.isPopup()) {
      addItems(addItems, bar->addMenu(fromUtf16(item.text)), item.children);
    } else if (!item.isSeparator()) {
      addCommand(bar, item);  // a command directly on the bar
    }
  }
  menus_.emplace(handle.value, std::move(menu));
  return handle;
}

// An empty menu handle takes the current menu away. The checks come before the first change, so a
// refused call leaves the window as it was.
bool QtPlatform::doSetMenu(WindowHandle window, MenuHandle menu) {
  WindowEntry* entry = &live(window);
  MenuEntry* next = nullptr;
  if (menu) {
    const auto it = menus_.find(menu.value);
    if (it == menus_.end() || !it->second.bar) {
      return false;
    }
    // Setting a menu again on the window that already has it is allowed; taking it from another
    // window is not.
    if (it->second.attachedTo && it->second.attachedTo != window) {
      return false;
    }
    next = &it->second;
  }
  if (entry->menu && entry->menu != menu) {
    // The old menu leaves the window but stays usable.
    const auto old = menus_.find(entry->menu.value);
    if (old != menus_.end() && old->second.bar) {
      old->second.bar->hide();
      // Without a parent the bar is no longer deleted along with the window.
      old->second.bar->setParent(nullptr);
      old->second.attachedTo = {};
    }
  }
  entry->menu = menu;
  if (next != nullptr) {
    next->attachedTo = window;
    // A new parent leaves the bar hidden; layoutFrame below shows it and moves the client area
    // down.
    next->bar->setParent(entry->widget);
  }
  // Needed without a new menu too, to give the client area the full height back.
  layoutFrame(*entry);
  return true;
}

// The menu must still hold the id: at throws for an unknown menu or id, and destroying the window
// clears the actions of its menu.
void QtPlatform::doSetMenuItemGrayed(MenuHandle menu, std::uint32_t id, bool grayed) {
  menus_.at(menu.value).actions.at(id)->setEnabled(!grayed);
}

// Gives -1 when the menu or id is unknown, or when the bar or action has gone with its window.
int QtPlatform::menuItemState(MenuHandle menu, std::uint32_t id) const {
  const auto it = menus_.find(menu.value);
  if (it == menus_.end() || !it->second.bar) {
    return -1;
  }
  const auto action = it->second.actions.find(id);
  if (action == it->second.actions.end() || action->second.isNull()) {
    return -1;
  }
  return action->second->isEnabled() ? static_cast<int>(MF_ENABLED) : static_cast<int>(MF_GRAYED);
}

QAction* QtPlatform::menuAction(WindowHandle window, std::uint32_t id) const {
  const WindowEntry* entry = find(window);
  if (entry == nullptr || !entry->menu) {
    return nullptr;
  }
  const auto it = menus_.find(entry->menu.value);
  if (it == menus_.end()) {
    return nullptr;
  }
  const auto action = it->second.actions.find(id);
  return action != it->second.actions.end() ? action->second.data() : nullptr;
}

BitmapHandle QtPlatform::loadBitmap(std::string_view name) {
  if (!resources_ || name.empty()) {
    return {};
  }
  const res::ResourceEntry* entry =
      resources_->find(res::kResourceTypeBitmap, toQString(name).toStdU16String());
  if (entry == nullptr) {
    return {};
  }
  // Decoded straight into the image, opaque.
  QImage image;
  const bool decoded =
      res::decodeDibInto(entry->data, 0xFF000000u, [&image](const res::DibShape& shape) {
        image = QImage(shape.width, shape.height, QImage::Format_RGB32);
        // The decoder gets one flat span, so rows must follow each other without padding: a width
        // of 10 must give 40 bytes a line. Otherwise it is handed an empty span.
        if (image.isNull() || image.bytesPerLine() != qsizetype{shape.width} * 4) {
          return std::span<std::uint32_t>();
        }
        return std::span<std::uint32_t>(reinterpret_cast<std::uint32_t*>(image.bits()),
                                        static_cast<std::size_t>(image.sizeInBytes()) / 4);
      });
  if (!decoded) {
    return {};
  }
  const BitmapHandle handle{nextBitmap_++};
  bitmaps_.emplace(handle.value, std::move(image));
  return handle;
}

std::optional<Size> QtPlatform::bitmapSize(BitmapHandle bitmap) const {
  const auto it = bitmaps_.find(bitmap.value);
  if (it == bitmaps_.end()) {
    return std::nullopt;
  }
  return Size{it->second.width(), it->second.height()};
}

IconHandle QtPlatform::loadIcon(std::uint16_t groupId) {
  if (!resources_) {
    return {};
  }
  const auto images = res::loadGroupIcon(*resources_, groupId);
  if (!images || images->empty()) {
    return {};
  }
  QIcon icon;
  for (const res::IconImage& image : *images) {
    // A malformed picture is skipped and the others still count; the load fails if none is left.
    if (wellSized(image.colour)) {
      icon.addPixmap(QPixmap::fromImage(imageFromIcon(image)));
    }
  }
  if (icon.isNull()) {
    return {};
  }
  const IconHandle handle{nextIcon_++};
  icons_.emplace(handle.value, icon);
  return handle;
}

}  // namespace lundrove::platform::qt
