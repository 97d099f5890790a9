#pragma once

// The harness's own reading of archive bytes and of the naming rules, kept
// apart from the engine so that a fault in the engine's loader, writer or
// title rules cannot hide itself by agreeing with its own check.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lundrove::fuzz {

using Bytes = std::vector<std::byte>;

// One directory record as the file holds it. `present` is false for a record
// the file ends before (it then loads as an empty row).
struct ReferenceRecord {
  std::array<char, 56> nameField{};
  std::int32_t filePos = 0;
  std::int32_t fileLen = 0;
  bool present = false;

  // The name up to its first NUL, all 56 bytes when it has none.
  [[nodiscard]] std::string name() const;
};

struct ReferenceArchive {
  bool isArchive = false;  // starts with the four bytes "PACK"
  std::int32_t dirOffset = 0;
  std::int32_t dirLength = 0;
  std::uint32_t recordCount = 0;         // dirLength read unsigned, divided by 64
  std::vector<ReferenceRecord> records;  // empty when recordCount is too large to load
};

inline constexpr std::uint32_t kMostRows = 8000;

// Reads `file` as an archive: the header (bytes a short file lacks read as
// zero) and, when there are at most `mostRows` of them, every record.
[[nodiscard]] ReferenceArchive readReferenceArchive(std::span<const std::byte> file,
                                                    std::uint32_t mostRows = kMostRows);

// True when the record's bytes lie wholly inside a file of `fileSize` bytes.
[[nodiscard]] bool wholeInside(std::int32_t filePos, std::int32_t fileLen, std::size_t fileSize);

// The bytes of the file from filePos, up to fileLen of them, as far as the
// file holds them: nothing for a negative position or length.
[[nodiscard]] std::span<const std::byte> bytesHeld(std::int32_t filePos, std::int32_t fileLen,
                                                   std::span<const std::byte> file);

// Why a name gives no file in an extraction folder, if it gives none.
enum class TitleVerdict { kUsable, kUnusable, kNotRepresentable };

// The title of a name (after its last "/" or "\"), its verdict, and the
// file-system (UTF-8) form of a usable one.
struct ReferenceTitle {
  TitleVerdict verdict = TitleVerdict::kUsable;
  std::string utf8;
};
[[nodiscard]] ReferenceTitle referenceTitle(const std::string& name);

// Windows-1252 to UTF-8; nullopt for the five bytes without a character.
[[nodiscard]] std::optional<std::string> utf8Of(const std::string& win1252);

}  // namespace lundrove::fuzz
