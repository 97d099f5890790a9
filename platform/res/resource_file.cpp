/*
 * Parses a compiled .res file into entries and looks them up by type and by number or name.
 * readEntry takes one entry and leaves the reader aligned for the next; parse requires the first
 * to be the empty one, which it does not keep. Entry data is only viewed until parse copies it, so
 * a ResourceFile does not depend on the input bytes afterwards. Lookups scan in file order and
 * return the first match, whatever its language.
 */
#include "platform/res/resource_file.h"

#include "platform/res/byte_reader.h"

namespace lundrove::platform::res {
namespace {

constexpr std::uint16_t kOrdinalMarker = 0xFFFF;
constexpr std::uint32_t kFixedHeaderFields = 8;  // DataSize and HeaderSize
// Eight bytes of sizes, four each for a numeric type and name, and 16 for the remaining fields.
constexpr std::uint32_t kEmptyEntryHeaderSize = 32;

// A type or name: 0xFFFF and a number, or a UTF-16 text ending with 0.
bool readId(ByteReader& reader, ResourceId& out) {
  std::uint16_t first = 0;
  if (!reader.u16(first)) {
    return false;
  }
  if (first == kOrdinalMarker) {
    out.name.clear();
    return reader.u16(out.number);
  }
  out.number = 0;
  out.name.clear();
  if (first == 0) {
    return false;  // an empty name is not a name
  }
  std::u16string rest;
  if (!reader.text(rest)) {
    return false;
  }
  // The first unit was consumed to tell a number from a text, so it goes back in front: "MENU"
  // arrives as M and "ENU".
  out.name.push_back(static_cast<char16_t>(first));
  out.name += rest;
  return true;
}

struct RawEntry {
  ResourceId type;
  ResourceId name;
  std::uint16_t language = 0;
  std::span<const std::byte> data;
};

// One entry starting at the reader's (DWORD-aligned) position.
bool readEntry(ByteReader& reader, RawEntry& out) {
  std::uint32_t dataSize = 0;
  std::uint32_t headerSize = 0;
  if (!reader.u32(dataSize) || !reader.u32(headerSize) || headerSize < kFixedHeaderFields) {
    return false;
  }
  std::span<const std::byte> headerRest;
  if (!reader.take(headerSize - kFixedHeaderFields, headerRest)) {
    return false;
  }
  // A reader limited to the header keeps a name without its ending 0 from running into the data,
  // while the outer reader already stands at the data.
  ByteReader header(headerRest);
  std::uint32_t dataVersion = 0, version = 0, characteristics = 0;
  std::uint16_t memoryFlags = 0;
  if (!readId(header, out.type) || !readId(header, out.name)) {
    return false;
  }
  // The header's fields after the name start on a DWORD boundary; the
  // header itself started on one, 8 bytes before `headerRest`.
  if (!header.align(4) || !header.u32(dataVersion) || !header.u16(memoryFlags) ||
      !header.u16(out.language) || !header.u32(version) || !header.u32(characteristics)) {
    return false;
  }
  if (!reader.take(dataSize, out.data)) {
    return false;
  }
  // Entries are DWORD-aligned; the last one's padding may be missing.
  return reader.align(4) || reader.skip(reader.remaining());
}

bool isEmptyEntry(const RawEntry& entry, std::size_t headerBytes) {
  return headerBytes == kEmptyEntryHeaderSize && entry.data.empty() && entry.type.name.empty() &&
         entry.type.number == 0 && entry.name.name.empty() && entry.name.number == 0;
}

// Changes a to z only; other characters, accented letters included, must match exactly.
char16_t asciiUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

bool sameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiUpper(a[i]) != asciiUpper(b[i])) {
      return false;
    }
  }
  return true;
}

// The name test matters because a named id holds number 0 and would otherwise match a search for
// 0.
bool isNumber(const ResourceId& id, std::uint16_t number) {
  return id.name.empty() && id.number == number;
}

}  // namespace

std::optional<ResourceFile> ResourceFile::parse(std::span<const std::byte> bytes) {
  ByteReader reader(bytes);
  RawEntry first;
  const std::size_t firstStart = reader.offset();
  if (!readEntry(reader, first) || !isEmptyEntry(first, reader.offset() - firstStart)) {
    return std::nullopt;  // every .res file opens with the empty entry
  }
  ResourceFile file;
  // Terminates because a successful readEntry consumes at least the 8 bytes of sizes.
  while (reader.remaining() > 0) {
    RawEntry raw;
    if (!readEntry(reader, raw)) {
      return std::nullopt;
    }
    file.entries_.push_back(
        ResourceEntry{std::move(raw.type), std::move(raw.name), raw.language,
                      std::vector<std::byte>(raw.data.begin(), raw.data.end())});
  }
  return file;
}

// The pointer refers into entries_, so it must not be used after the entries are destroyed.
const ResourceEntry* ResourceFile::find(std::uint16_t type, std::uint16_t number) const {
  for (const ResourceEntry& entry : entries_) {
    if (isNumber(entry.type, type) && isNumber(entry.name, number)) {
      return &entry;
    }
  }
  return nullptr;
}

const ResourceEntry* ResourceFile::find(std::uint16_t type, std::u16string_view name) const {
  for (const ResourceEntry& entry : entries_) {
    if (isNumber(entry.type, type) && !entry.name.name.empty() && sameName(entry.name.name, name)) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace lundrove::platform::res
