/*
 * Parses an extended dialog template: header, optional font, then the controls. One ByteReader
 * goes through all the helpers, and its position is the only record of where the next field
 * starts, so fields must be read in stored order. A helper that fails may leave its outputs half
 * filled; parseDialogTemplateEx then drops the whole dialog and returns nullopt.
 */
#include "platform/res/byte_reader.h"
#include "platform/res/resource_templates.h"
#include "platform/win32_constants.h"

namespace lundrove::platform::res {
namespace {

constexpr std::uint16_t kExtendedVersion = 1;
constexpr std::uint16_t kExtendedSignature = 0xFFFF;
constexpr std::uint16_t kOrdinalMarker = 0xFFFF;

// A field holding nothing (0), a number (0xFFFF and the number) or a text.
bool readTextOrNumber(ByteReader& reader, std::u16string& text, std::uint16_t& number) {
  std::uint16_t first = 0;
  if (!reader.u16(first)) {
    return false;
  }
  text.clear();
  number = 0;
  if (first == 0) {
    return true;
  }
  if (first == kOrdinalMarker) {
    return reader.u16(number);
  }
  // The first unit is already consumed and belongs to the text, so it is put back in front: for
  // "OK", first holds 'O' and rest reads "K" up to the ending 0.
  std::u16string rest;
  if (!reader.text(rest)) {
    return false;
  }
  text.push_back(static_cast<char16_t>(first));
  text += rest;
  return true;
}

bool readRect(ByteReader& reader, std::int16_t& x, std::int16_t& y, std::int16_t& cx,
              std::int16_t& cy) {
  return reader.i16(x) && reader.i16(y) && reader.i16(cx) && reader.i16(cy);
}

bool readControl(ByteReader& reader, DialogControl& out) {
  std::uint16_t extraSize = 0;
  std::span<const std::byte> extra;
  // The texts and extra data before a control vary in length, so its start is aligned first,
  // counted from the template's start. The chain stops at the first failed read, and extraSize is
  // read before take uses it.
  if (!reader.align(4) || !reader.u32(out.helpId) || !reader.u32(out.exStyle) ||
      !reader.u32(out.style) || !readRect(reader, out.x, out.y, out.cx, out.cy) ||
      !reader.u32(out.id) || !readTextOrNumber(reader, out.className, out.classAtom) ||
      !readTextOrNumber(reader, out.text, out.textId) || !reader.u16(extraSize) ||
      !reader.take(extraSize, extra)) {
    return false;
  }
  // Copied, so the control does not depend on the template's bytes afterwards.
  out.extraData.assign(extra.begin(), extra.end());
  return true;
}

bool readFont(ByteReader& reader, DialogTemplate& out) {
  return reader.u16(out.pointSize) && reader.u16(out.weight) && reader.u8(out.italic) &&
         reader.u8(out.charset) && reader.text(out.typeface);
}

}  // namespace

std::optional<DialogTemplate> parseDialogTemplateEx(std::span<const std::byte> data) {
  ByteReader reader(data);
  DialogTemplate dialog;
  std::uint16_t version = 0;
  std::uint16_t signature = 0;
  std::uint16_t controlCount = 0;
  if (!reader.u16(version) || !reader.u16(signature) || version != kExtendedVersion ||
      signature != kExtendedSignature) {
    return std::nullopt;
  }
  if (!reader.u32(dialog.helpId) || !reader.u32(dialog.exStyle) || !reader.u32(dialog.style) ||
      !reader.u16(controlCount) || !readRect(reader, dialog.x, dialog.y, dialog.cx, dialog.cy) ||
      !readTextOrNumber(reader, dialog.menu, dialog.menuId) ||
      !readTextOrNumber(reader, dialog.windowClass, dialog.windowClassAtom) ||
      !reader.text(dialog.caption)) {
    return std::nullopt;
  }
  // DS_SETFONT puts the font fields after the caption.
  if ((dialog.style & DS_SETFONT) != 0 && !readFont(reader, dialog)) {
    return std::nullopt;
  }
  // Each control takes at least its 24 fixed bytes: refuse counts the data
  // cannot hold before making room for them.
  if (controlCount > reader.remaining() / 24) {
    return std::nullopt;
  }
  dialog.controls.resize(controlCount);
  for (DialogControl& control : dialog.controls) {
    if (!readControl(reader, control)) {
      return std::nullopt;
    }
  }
  return dialog;
}

}  // namespace lundrove::platform::res
