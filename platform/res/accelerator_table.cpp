/*
 * Reads accelerator entries from raw bytes until one carries the end flag; whatever follows that
 * entry is ignored.
 */
#include "platform/res/byte_reader.h"
#include "platform/res/resource_templates.h"

namespace lundrove::platform::res {

std::optional<std::vector<Accelerator>> parseAcceleratorTable(std::span<const std::byte> data) {
  // Eight bytes an entry: flags, key, command, padding.
  ByteReader reader(data);
  std::vector<Accelerator> entries;
  while (true) {
    Accelerator entry;
    std::uint16_t padding = 0;
    if (!reader.u16(entry.flags) || !reader.u16(entry.key) || !reader.u16(entry.id) ||
        !reader.u16(padding)) {
      // Running out of bytes before an end-flagged entry discards the entries already read, so
      // empty data gives nullopt too.
      return std::nullopt;
    }
    const bool last = (entry.flags & kAccelEnd) != 0;
    entry.flags &= static_cast<std::uint16_t>(~kAccelEnd);
    entries.push_back(entry);
    if (last) {
      return entries;
    }
  }
}

}  // namespace lundrove::platform::res
