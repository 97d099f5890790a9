#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lundrove::platform::res {

// Menu item flags as stored in a standard menu template.
inline constexpr std::uint16_t kMenuFlagGrayed = 0x0001;
inline constexpr std::uint16_t kMenuFlagPopup = 0x0010;
inline constexpr std::uint16_t kMenuFlagEnd = 0x0080;

// One item of a standard menu template. A separator has id 0, no text and
// no popup flag.
struct MenuItem {
  std::uint16_t flags = 0;
  std::uint16_t id = 0;
  std::u16string text;
  std::vector<MenuItem> children;  // items of a popup
  [[nodiscard]] bool isPopup() const { return (flags & kMenuFlagPopup) != 0; }
  [[nodiscard]] bool isSeparator() const { return !isPopup() && id == 0 && text.empty(); }
};

struct MenuTemplate {
  std::vector<MenuItem> items;  // the menu bar: popups
};

[[nodiscard]] std::optional<MenuTemplate> parseMenuTemplate(std::span<const std::byte> data);

// Accelerator entry flags as stored in an accelerator table.
inline constexpr std::uint16_t kAccelVirtualKey = 0x01;  // key is a virtual-key code
inline constexpr std::uint16_t kAccelNoInvert = 0x02;
inline constexpr std::uint16_t kAccelShift = 0x04;
inline constexpr std::uint16_t kAccelControl = 0x08;
inline constexpr std::uint16_t kAccelAlt = 0x10;
inline constexpr std::uint16_t kAccelEnd = 0x80;  // the table's last entry

// One key of an accelerator table: pressing it sends the command `id`.
struct Accelerator {
  std::uint16_t flags = 0;  // kAccel* bits, kAccelEnd cleared
  std::uint16_t key = 0;    // virtual-key code, or a character without kAccelVirtualKey
  std::uint16_t id = 0;
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// The entries of an accelerator table, in order; nullopt when the data ends
// before the entry marked last.
[[nodiscard]] std::optional<std::vector<Accelerator>> parseAcceleratorTable(
    std::span<const std::byte> data);

// Predefined control classes of a dialog template, given by atom.
inline constexpr std::uint16_t kClassAtomButton = 0x0080;
inline constexpr std::uint16_t kClassAtomEdit = 0x0081;
inline constexpr std::uint16_t kClassAtomStatic = 0x0082;
inline constexpr std::uint16_t kClassAtomListBox = 0x0083;

struct DialogControl {
  std::uint32_t helpId = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t style = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::uint32_t id = 0;
  std::uint16_t classAtom = 0;  // 0 when the class is given by name
  std::u16string className;
  std::u16string text;
  std::uint16_t textId = 0;  // when the text is given by number (text is then empty)
  std::vector<std::byte> extraData;
};

// An extended dialog template.
struct DialogTemplate {
  std::uint32_t helpId = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t style = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::u16string menu;
  std::u16string windowClass;
  std::uint16_t menuId = 0;           // when the menu is given by number
  std::uint16_t windowClassAtom = 0;  // when the class is given by atom
  std::u16string caption;
  std::uint16_t pointSize = 0;
  std::uint16_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t charset = 0;
  std::u16string typeface;
  std::vector<DialogControl> controls;
};

[[nodiscard]] std::optional<DialogTemplate> parseDialogTemplateEx(std::span<const std::byte> data);

// Compression codes of a device-independent bitmap.
inline constexpr std::uint32_t kCompressionNone = 0;
inline constexpr std::uint32_t kCompressionRle8 = 1;
inline constexpr std::uint32_t kCompressionBitFields = 3;

// A decoded device-independent bitmap, as stored in a BITMAP resource (no
// file header) or inside an icon image.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;   // kCompressionNone, kCompressionRle8 or kCompressionBitFields
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, top row first, width × height
};

[[nodiscard]] std::optional<Bitmap> decodeDib(std::span<const std::byte> data);

// The size and format of a DIB's picture, as its header gives them.
struct DibShape {
  int width = 0;
  int height = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
};

// Room for a picture's width × height pixels, top row first, one row after
// the other; an empty span refuses the picture.
using DibPlace = std::function<std::span<std::uint32_t>(const DibShape&)>;

// Decodes a DIB straight into the room `place` gives once the header is
// read, each pixel 0xRRGGBB | `mark` (a toolkit's opaque alpha, say):
// decodeDib's pixels without a copy. False where decodeDib gives nullopt;
// the pixels are then undefined.
[[nodiscard]] bool decodeDibInto(std::span<const std::byte> data, std::uint32_t mark,
                                 const DibPlace& place);

// One image of an icon: its colours and its 1-bit mask (true = transparent).
struct IconImage {
  Bitmap colour;
  std::vector<bool> mask;  // width × height, top row first
};

// The images of group icon `groupId`, looked up with their RT_ICON entries.
class ResourceFile;
[[nodiscard]] std::optional<std::vector<IconImage>> loadGroupIcon(const ResourceFile& file,
                                                                  std::uint16_t groupId);

}  // namespace lundrove::platform::res
