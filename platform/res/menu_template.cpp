/*
 * Reads a standard menu template into a tree of MenuItem values. parseMenuTemplate checks the
 * header and skips its extra bytes; readItems then takes items in stored order and calls itself
 * for each popup, so one reader runs through all nested lists. Data that stops before a list's
 * last item gives nullopt.
 */
#include "platform/res/byte_reader.h"
#include "platform/res/resource_templates.h"

namespace lundrove::platform::res {
namespace {

// Popups nested deeper than this are refused rather than followed.
constexpr int kMaxMenuDepth = 16;

bool readItems(ByteReader& reader, std::vector<MenuItem>& out, int depth) {
  if (depth > kMaxMenuDepth) {
    return false;
  }
  while (true) {
    MenuItem item;
    if (!reader.u16(item.flags)) {
      return false;
    }
    if (item.isPopup()) {
      // A popup has no identifier; its items follow its text.
      if (!reader.text(item.text) || !readItems(reader, item.children, depth + 1)) {
        return false;
      }
    } else if (!reader.u16(item.id) || !reader.text(item.text)) {
      return false;
    }
    // On a popup this flag closes the list the popup stands in; its children end at their own
    // flagged item.
    const bool last = (item.flags & kMenuFlagEnd) != 0;
    out.push_back(std::move(item));
    if (last) {
      return true;
    }
  }
}

}  // namespace

std::optional<MenuTemplate> parseMenuTemplate(std::span<const std::byte> data) {
  ByteReader reader(data);
  std::uint16_t version = 0;
  std::uint16_t headerExtra = 0;
  if (!reader.u16(version) || !reader.u16(headerExtra) || version != 0 ||
      !reader.skip(headerExtra)) {
    return std::nullopt;
  }
  MenuTemplate menu;
  if (!readItems(reader, menu.items, 0)) {
    return std::nullopt;
  }
  return menu;
}

}  // namespace lundrove::platform::res
