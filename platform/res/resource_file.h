#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lundrove::platform::res {

// Standard resource types.
inline constexpr std::uint16_t kResourceTypeIcon = 3;
inline constexpr std::uint16_t kResourceTypeBitmap = 2;
inline constexpr std::uint16_t kResourceTypeMenu = 4;
inline constexpr std::uint16_t kResourceTypeDialog = 5;
inline constexpr std::uint16_t kResourceTypeAccelerator = 9;
inline constexpr std::uint16_t kResourceTypeGroupIcon = 14;

// A resource type or name: a number, or a (upper-case) UTF-16 name.
struct ResourceId {
  std::uint16_t number = 0;  // used when name is empty
  std::u16string name;
  friend bool operator==(const ResourceId&, const ResourceId&) = default;
};

struct ResourceEntry {
  ResourceId type;
  ResourceId name;
  std::uint16_t language = 0;
  std::vector<std::byte> data;
};

// The entries of a compiled resource file (.res), in file order.
class ResourceFile {
 public:
  // nullopt when the bytes are not a well-formed .res file.
  [[nodiscard]] static std::optional<ResourceFile> parse(std::span<const std::byte> bytes);

  [[nodiscard]] const ResourceEntry* find(std::uint16_t type, std::uint16_t number) const;
  // `name` is compared without regard to ASCII case, as the system does.
  [[nodiscard]] const ResourceEntry* find(std::uint16_t type, std::u16string_view name) const;
  [[nodiscard]] const std::vector<ResourceEntry>& entries() const { return entries_; }

 private:
  std::vector<ResourceEntry> entries_;
};

}  // namespace lundrove::platform::res
