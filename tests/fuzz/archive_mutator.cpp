// Mutations that know the archive layout.
#include "tests/fuzz/archive_mutator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace lundrove::fuzz {
namespace {

constexpr std::size_t kHeader = 12;
constexpr std::size_t kRecord = 64;
constexpr std::size_t kName = 56;
constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kSmallest = std::numeric_limits<std::int32_t>::min();

using Random = std::minstd_rand;

// The rows a table holds at most.
constexpr std::size_t kMostRows = 8000;
// A directory of more records than this costs the harness many times what a
// small one does (each row is extracted twice and rebuilt twice, some 5 to
// 10 us a row against some 30 us for a whole small input): most mutations
// of such an input cut its directory down to a run of records, and the
// larger it is the fewer edit it whole, one in 4 times the square of its
// size in kLargeDirectory (one in 16 at 128 rows, one in 1000 at 1000,
// one in 60000 at 8000). Whole tables come mostly from the few edits that
// make them on purpose.
constexpr std::size_t kLargeDirectory = 64;
constexpr std::size_t kEditLargeRarity = 4;

std::int32_t readInt(const std::uint8_t* at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | at[i];
  }
  return static_cast<std::int32_t>(value);
}

void writeInt(std::uint8_t* at, std::int32_t signedValue) {
  const auto value = static_cast<std::uint32_t>(signedValue);
  for (int i = 0; i < 4; ++i) {
    at[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu);
  }
}

std::size_t below(Random& random, std::size_t bound) {
  return bound == 0 ? 0 : static_cast<std::size_t>(random() % bound);
}

bool oneIn(Random& random, unsigned n) {
  return random() % n == 0;
}

std::int32_t clampToInt(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, kSmallest, kLargest));
}

// A record as the mutator edits it. `dataOffset` is set when the position
// pointed into the data: it then follows the data when the layout moves.
struct Record {
  std::array<std::uint8_t, kName> name{};
  std::int32_t filePos = 0;
  std::int32_t fileLen = 0;
  std::optional<std::int64_t> dataOffset;
};

// An archive taken apart: the records that the file holds, and its other
// bytes after the header as the data.
struct Parts {
  std::vector<Record> records;
  std::vector<std::uint8_t> data;
  bool directoryAtEnd = false;
};

// The directory's place in the file: where it starts and how many whole
// records the file holds of it.
struct DirectoryPlace {
  std::size_t offset = kHeader;
  std::size_t records = 0;
};

DirectoryPlace placeOf(const std::uint8_t* bytes, std::size_t size) {
  const std::int32_t offset = readInt(bytes + 4);
  const std::size_t count = static_cast<std::uint32_t>(readInt(bytes + 8)) / kRecord;
  if (offset < static_cast<std::int32_t>(kHeader) || static_cast<std::size_t>(offset) > size) {
    return {kHeader, 0};
  }
  const auto at = static_cast<std::size_t>(offset);
  return {at, std::min<std::size_t>(count, (size - at) / kRecord)};
}

Parts takeApart(const std::uint8_t* bytes, std::size_t size) {
  Parts parts;
  const DirectoryPlace place = placeOf(bytes, size);
  const std::size_t dirEnd = place.offset + place.records * kRecord;
  parts.data.assign(bytes + kHeader, bytes + place.offset);
  parts.data.insert(parts.data.end(), bytes + dirEnd, bytes + size);
  parts.directoryAtEnd = place.offset > kHeader;
  // Where the data start in the file, for a position inside them.
  const std::size_t dataStart = parts.directoryAtEnd ? kHeader : dirEnd;
  for (std::size_t i = 0; i < place.records; ++i) {
    const std::uint8_t* at = bytes + place.offset + i * kRecord;
    Record record;
    std::memcpy(record.name.data(), at, kName);
    record.filePos = readInt(at + kName);
    record.fileLen = readInt(at + kName + 4);
    const std::int64_t offset = std::int64_t{record.filePos} - static_cast<std::int64_t>(dataStart);
    if (offset >= 0 && offset <= static_cast<std::int64_t>(parts.data.size())) {
      record.dataOffset = offset;
    }
    parts.records.push_back(record);
  }
  return parts;
}

// Lays the parts out again (header, directory, data or header, data,
// directory); 0 when that does not fit in maxSize.
std::size_t putTogether(const Parts& parts, std::uint8_t* out, std::size_t maxSize) {
  const std::size_t dirBytes = parts.records.size() * kRecord;
  const std::size_t size = kHeader + dirBytes + parts.data.size();
  if (size > maxSize) {
    return 0;
  }
  std::vector<std::uint8_t> bytes(size);
  std::memcpy(bytes.data(), "PACK", 4);
  const std::size_t dirAt = parts.directoryAtEnd ? kHeader + parts.data.size() : kHeader;
  const std::size_t dataAt = parts.directoryAtEnd ? kHeader : kHeader + dirBytes;
  writeInt(bytes.data() + 4, static_cast<std::int32_t>(dirAt));
  writeInt(bytes.data() + 8, static_cast<std::int32_t>(dirBytes));
  std::copy(parts.data.begin(), parts.data.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(dataAt));
  for (std::size_t i = 0; i < parts.records.size(); ++i) {
    const Record& record = parts.records[i];
    std::uint8_t* at = bytes.data() + dirAt + i * kRecord;
    std::memcpy(at, record.name.data(), kName);
    const std::int32_t position =
        record.dataOffset ? clampToInt(static_cast<std::int64_t>(dataAt) + *record.dataOffset)
                          : record.filePos;
    writeInt(at + kName, position);
    writeInt(at + kName + 4, record.fileLen);
  }
  std::memcpy(out, bytes.data(), size);
  return size;
}

void setName(Record& record, const std::string& name) {
  record.name.fill(0);
  std::memcpy(record.name.data(), name.data(), std::min(name.size(), kName));
}

// A new record over a random slice of the data, with a short name.
Record freshRecord(Random& random, const Parts& parts, std::size_t number, std::size_t longest) {
  Record record;
  static constexpr std::array<const char*, 6> kStems = {"f",      "maps/f", "a\\b\\f",
                                                        "sound/", "x",      ""};
  std::string name = kStems[below(random, kStems.size())];
  if (name.empty() || name.back() != '/') {
    name += std::to_string(number);
  }
  setName(record, name);
  const std::size_t offset = below(random, parts.data.size() + 1);
  record.dataOffset = static_cast<std::int64_t>(offset);
  record.fileLen =
      static_cast<std::int32_t>(below(random, std::min(parts.data.size() - offset, longest) + 1));
  return record;
}

std::int32_t interestingCount(Random& random, std::size_t now) {
  std::int64_t pick = 0;
  if (oneIn(random, 2)) {  // one more or one less
    pick = static_cast<std::int64_t>(now + below(random, 3)) - 1;
  } else if (oneIn(random, 8)) {
    // The table's limit: beyond it a directory is refused at once, at it
    // the whole table loads, which costs the harness a thousand small
    // inputs: that one comes one time in 128.
    static constexpr std::array<std::int64_t, 4> kLimits = {8001, 0x4000000, 7999, 8000};
    pick = kLimits[below(random, oneIn(random, 64) ? kLimits.size() : 2)];
  } else {
    pick = static_cast<std::int64_t>(below(random, 2));
  }
  return clampToInt(std::max<std::int64_t>(pick, 0) * static_cast<std::int64_t>(kRecord));
}

// A value for a header or record field: an edge of the format or the file.
std::int32_t interestingValue(Random& random, std::int64_t size, std::int64_t near) {
  const std::array<std::int64_t, 14> values = {0,
                                               12,
                                               size,
                                               size - 1,
                                               size + 1,
                                               near,
                                               near + 1,
                                               near - 1,
                                               -1,
                                               kLargest,
                                               kLargest - near,
                                               kSmallest,
                                               1 << 30,
                                               static_cast<std::int64_t>(random() % 4096)};
  return clampToInt(values[below(random, values.size())]);
}

std::string nameOf(const Record& record) {
  const auto end = std::find(record.name.begin(), record.name.end(), 0);
  return {record.name.begin(), end};
}

// Edits one name as a hostile or unusual archive would have it.
void editName(Random& random, Record& record, const Parts& parts) {
  std::string name = nameOf(record);
  switch (below(random, 10)) {
    case 0: {  // the same title as another record
      const Record& other = parts.records[below(random, parts.records.size())];
      const std::string title = nameOf(other);
      setName(record,
              oneIn(random, 2) ? title : "sub/" + title.substr(title.find_last_of("/\\") + 1));
      return;
    }
    case 1:  // a separator somewhere
      name.insert(below(random, name.size() + 1), 1, oneIn(random, 2) ? '/' : '\\');
      break;
    case 2: {
      static constexpr std::array<const char*, 7> kOdd = {"..",   ".",    "",    "../up",
                                                          "/abs", "dir/", "a/.."};
      name = kOdd[below(random, kOdd.size())];
      break;
    }
    case 3:  // all 56 bytes, no terminator
      name.resize(kName, 'n');
      for (std::size_t i = name.find('\0'); i != std::string::npos; i = name.find('\0')) {
        name[i] = 'n';
      }
      break;
    case 4:  // a control character
      name.insert(below(random, name.size() + 1), 1, static_cast<char>(1 + below(random, 31)));
      break;
    case 5: {  // a byte Windows-1252 has no character for, or one it has
      static constexpr std::array<unsigned char, 8> kHigh = {0x81, 0x8D, 0x8F, 0x90,
                                                             0x9D, 0x80, 0xE9, 0xFF};
      name.insert(below(random, name.size() + 1), 1, static_cast<char>(kHigh[below(random, 8)]));
      break;
    }
    case 6:  // the terminator moves: bytes after it stay as they were
      record.name[below(random, kName)] = 0;
      return;
    case 7:  // the terminator goes: the name runs on into what followed it
      for (auto& byte : record.name) {
        if (byte == 0) {
          byte = 'z';
          break;
        }
      }
      return;
    default:
      name += static_cast<char>('a' + below(random, 26));
      break;
  }
  setName(record, name);
}

// How many rows a load of the archive makes: its directory's records, when
// the table can hold them.
std::size_t rowsLoaded(const std::uint8_t* data) {
  const std::size_t records = static_cast<std::uint32_t>(readInt(data + 8)) / kRecord;
  return records <= kMostRows ? records : 0;
}

// Keeps a run of at most kLargeDirectory of the records.
void cutDirectory(Random& random, Parts& parts) {
  if (parts.records.size() <= kLargeDirectory) {
    return;
  }
  const std::size_t keep = 1 + below(random, kLargeDirectory);
  const std::size_t first = below(random, parts.records.size() - keep + 1);
  parts.records.erase(parts.records.begin() + static_cast<std::ptrdiff_t>(first + keep),
                      parts.records.end());
  parts.records.erase(parts.records.begin(),
                      parts.records.begin() + static_cast<std::ptrdiff_t>(first));
}

std::size_t editParts(Random& random, Parts& parts, std::uint8_t* data, std::size_t maxSize) {
  const std::size_t used = kHeader + parts.data.size();
  const std::size_t largest = maxSize > used ? (maxSize - used) / kRecord : 0;
  switch (below(random, 8)) {
    case 0: {  // add records: one, a few, or up to the table's limit
      std::size_t target = parts.records.size() + 1 + below(random, 4);
      if (oneIn(random, 1024)) {
        static constexpr std::array<std::size_t, 3> kLimits = {7999, 8000, 8001};
        target = kLimits[below(random, kLimits.size())];
      }
      target = std::min(target, parts.records.size() + largest);
      const std::size_t longest = target > 100 ? 16 : 4096;
      while (parts.records.size() < target) {
        parts.records.push_back(freshRecord(random, parts, parts.records.size(), longest));
      }
      break;
    }
    case 1: {  // remove one record or a run of them
      if (parts.records.empty()) {
        return 0;
      }
      const std::size_t first = below(random, parts.records.size());
      const std::size_t count =
          oneIn(random, 4) ? below(random, parts.records.size() - first) + 1 : 1;
      parts.records.erase(parts.records.begin() + static_cast<std::ptrdiff_t>(first),
                          parts.records.begin() + static_cast<std::ptrdiff_t>(first + count));
      break;
    }
    case 2: {  // more data
      const std::size_t now = kHeader + parts.records.size() * kRecord + parts.data.size();
      const std::size_t room = maxSize - std::min(maxSize, now);
      const std::size_t more = below(random, std::min<std::size_t>(room, 512) + 1);
      for (std::size_t i = 0; i < more; ++i) {
        parts.data.push_back(static_cast<std::uint8_t>(random()));
      }
      break;
    }
    case 3:  // less data: rows near the end now reach past it
      parts.data.resize(parts.data.size() -
                        below(random, std::min<std::size_t>(parts.data.size(), 64) + 1));
      break;
    case 4:  // the directory moves to the other end
      parts.directoryAtEnd = !parts.directoryAtEnd;
      break;
    case 5: {  // a record ends exactly at, or one byte past, the end of the data
      if (parts.records.empty()) {
        return 0;
      }
      Record& record = parts.records[below(random, parts.records.size())];
      const std::size_t offset = below(random, parts.data.size() + 1);
      record.dataOffset = static_cast<std::int64_t>(offset);
      record.fileLen = static_cast<std::int32_t>(parts.data.size() - offset + below(random, 2));
      break;
    }
    case 6: {  // two rows share their bytes
      if (parts.records.size() < 2) {
        return 0;
      }
      const Record& from = parts.records[below(random, parts.records.size())];
      Record& to = parts.records[below(random, parts.records.size())];
      to.dataOffset = from.dataOffset;
      to.filePos = from.filePos;
      to.fileLen = from.fileLen;
      break;
    }
    default: {  // lengths that together pass 2 GiB
      for (std::size_t i = 0; i < std::min<std::size_t>(parts.records.size(), 2); ++i) {
        parts.records[i].fileLen = (1 << 30) + static_cast<std::int32_t>(below(random, 16));
      }
      break;
    }
  }
  return putTogether(parts, data, maxSize);
}

// Edits one field of the header or of one record in place.
std::size_t editField(Random& random, std::uint8_t* data, std::size_t size) {
  const DirectoryPlace place = placeOf(data, size);
  const auto fileSize = static_cast<std::int64_t>(size);
  if (place.records == 0 || oneIn(random, 3)) {
    if (oneIn(random, 2)) {
      writeInt(data + 8, interestingCount(random, place.records));
      if (oneIn(random, 4)) {  // a length that is no multiple of 64
        writeInt(data + 8, clampToInt(std::int64_t{readInt(data + 8)} +
                                      static_cast<std::int64_t>(1 + below(random, 63))));
      }
    } else {
      writeInt(data + 4, interestingValue(random, fileSize, readInt(data + 4)));
    }
    return size;
  }
  std::uint8_t* record = data + place.offset + below(random, place.records) * kRecord;
  const std::int32_t position = readInt(record + kName);
  if (oneIn(random, 2)) {
    writeInt(record + kName, interestingValue(random, fileSize, position));
  } else {
    writeInt(record + kName + 4,
             interestingValue(random, fileSize - position, readInt(record + kName + 4)));
  }
  return size;
}

}  // namespace

std::size_t mutateArchive(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                          ByteMutator fallback) {
  Random random(seed);
  const bool archive = size >= kHeader && std::memcmp(data, "PACK", 4) == 0;
  // The rows a load makes, or those the structured edits below would make
  // of the records the file holds under a refused header.
  const std::size_t rows = archive ? std::max(rowsLoaded(data), placeOf(data, size).records) : 0;
  if (rows > kLargeDirectory &&
      below(random, rows * rows * kEditLargeRarity) >= kLargeDirectory * kLargeDirectory) {
    Parts parts = takeApart(data, size);
    cutDirectory(random, parts);
    if (const std::size_t result = putTogether(parts, data, maxSize); result != 0) {
      return result;
    }
  }
  if (!archive || oneIn(random, 6)) {
    if (!archive && size < kHeader && maxSize >= kHeader && oneIn(random, 2)) {
      Parts empty;  // start again from an empty archive
      return putTogether(empty, data, maxSize);
    }
    return fallback(data, size, maxSize);
  }
  const unsigned pick = random() % 4;
  if (pick == 0) {
    return editField(random, data, size);
  }
  Parts parts = takeApart(data, size);
  std::size_t result = 0;
  if (pick == 1 && !parts.records.empty()) {
    editName(random, parts.records[below(random, parts.records.size())], parts);
    result = putTogether(parts, data, maxSize);
  } else {
    result = editParts(random, parts, data, maxSize);
  }
  return result != 0 ? result : fallback(data, size, maxSize);
}

}  // namespace lundrove::fuzz
