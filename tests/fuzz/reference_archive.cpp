// The harness's own archive reader and naming rules.
#include "tests/fuzz/reference_archive.h"

#include <algorithm>
#include <array>

namespace lundrove::fuzz {
namespace {

constexpr std::size_t kRecordBytes = 64;
// A record is 56 name bytes followed by two 4-byte integers, so the file position stands at byte
// 56, the length at byte 60, and the next record starts at 64.
constexpr std::size_t kNameBytes = 56;

// Puts the value together byte by byte, lowest first, so the host's byte order and alignment play
// no part. A byte past the end counts as 0: read at 4 in a 6-byte file, only the low half comes
// from the file.
std::int32_t int32At(std::span<const std::byte> file, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint32_t byte =
        at + i < file.size() ? std::to_integer<std::uint32_t>(file[at + i]) : 0;
    value |= byte << (8 * i);
  }
  return static_cast<std::int32_t>(value);
}

// The characters of 0x80 ... 0x9F; 0 where the byte has none.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Stops at three-byte forms, which is enough because the largest character passed in is 0x2122,
// from the table above. 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string ReferenceRecord::name() const {
  return {nameField.begin(), std::find(nameField.begin(), nameField.end(), '\0')};
}

ReferenceArchive readReferenceArchive(std::span<const std::byte> file, std::uint32_t mostRows) {
  ReferenceArchive archive;
  archive.isArchive = file.size() >= 4 && file[0] == std::byte{'P'} && file[1] == std::byte{'A'} &&
                      file[2] == std::byte{'C'} && file[3] == std::byte{'K'};
  archive.dirOffset = int32At(file, 4);
  archive.dirLength = int32At(file, 8);
  // A negative length turns into a huge count instead of a negative one: -64 gives 67108863, which
  // the limit below refuses. A remainder is dropped, so 130 bytes give 2 records.
  archive.recordCount = static_cast<std::uint32_t>(archive.dirLength) / std::uint32_t{64};
  // The header fields are already filled in here, so a caller can tell this case by a recordCount
  // above zero with no records.
  if (archive.recordCount > mostRows) {
    return archive;
  }
  for (std::uint32_t i = 0; i < archive.recordCount; ++i) {
    ReferenceRecord record;
    const std::int64_t at = std::int64_t{archive.dirOffset} + std::int64_t{i} * std::int64_t{64};
    if (archive.dirOffset >= 0 &&
        at + static_cast<std::int64_t>(kRecordBytes) <= static_cast<std::int64_t>(file.size())) {
      const auto start = static_cast<std::size_t>(at);
      for (std::size_t k = 0; k < kNameBytes; ++k) {
        record.nameField[k] = static_cast<char>(file[start + k]);
      }
      record.filePos = int32At(file, start + kNameBytes);
      record.fileLen = int32At(file, start + kNameBytes + 4);
      record.present = true;
    }
    // A record that could not be read is added too, zeroed and not present, so that an index into
    // records stays the row number in the directory.
    archive.records.push_back(std::move(record));
  }
  return archive;
}

// Adds in 64 bits, since two large 32-bit values would overflow. An empty record right at the end
// is inside: position 100, length 0, file size 100.
bool wholeInside(std::int32_t filePos, std::int32_t fileLen, std::size_t fileSize) {
  return filePos >= 0 && fileLen >= 0 &&
         std::int64_t{filePos} + std::int64_t{fileLen} <= static_cast<std::int64_t>(fileSize);
}

std::span<const std::byte> bytesHeld(std::int32_t filePos, std::int32_t fileLen,
                                     std::span<const std::byte> file) {
  if (filePos < 0 || fileLen < 0 || static_cast<std::size_t>(filePos) >= file.size()) {
    return {};
  }
  const auto begin = static_cast<std::size_t>(filePos);
  // The end is cut to the file: position 90 and length 20 in a file of 100 bytes give the last 10.
  const auto end = static_cast<std::size_t>(std::min<std::int64_t>(
      std::int64_t{filePos} + fileLen, static_cast<std::int64_t>(file.size())));
  return file.subspan(begin, end - begin);
}

std::optional<std::string> utf8Of(const std::string& win1252) {
  std::string out;
  for (const char ch : win1252) {
    const auto byte = static_cast<unsigned char>(ch);
    char32_t c = byte;
    // Outside this range a Windows-1252 byte and its Unicode character have the same number, so
    // only these 32 need the table.
    if (byte >= 0x80 && byte < 0xA0) {
      c = kHighControls[byte - 0x80];
      if (c == 0) {
        return std::nullopt;
      }
    }
    appendUtf8(out, c);
  }
  return out;
}

ReferenceTitle referenceTitle(const std::string& name) {
  const std::size_t cut = name.find_last_of("/\\");
  const std::string title = cut == std::string::npos ? name : name.substr(cut + 1);
  const bool control = std::any_of(title.begin(), title.end(), [](char ch) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and pass
    // for control characters.
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte == 0x7F;
  });
  // "C:x" would name a file of the drive C on the systems that have drives.
  const bool drive = title.size() >= 2 && title[1] == ':' &&
                     ((title[0] >= 'A' && title[0] <= 'Z') || (title[0] >= 'a' && title[0] <= 'z'));
  // Tested before the conversion, so a title that is both unusable and not representable counts as
  // unusable. A name that ends in a separator has an empty title and stops here.
  if (title.empty() || title == "." || title == ".." || control || drive) {
    return {TitleVerdict::kUnusable, {}};
  }
  std::optional<std::string> utf8 = utf8Of(title);
  if (!utf8) {
    return {TitleVerdict::kNotRepresentable, {}};
  }
  return {TitleVerdict::kUsable, std::move(*utf8)};
}

}  // namespace lundrove::fuzz
