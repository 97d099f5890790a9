#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lundrove::system {

// Every path the engine, this layer and lundrove-pak take is a std::string
// of the system's own file name: on Linux the bytes as given (UTF-8 by the
// desktop's custom, any bytes the kernel takes), on Windows the UTF-8 form of
// the UTF-16 name, turned into UTF-16 for the wide calls by the file layer
// alone. Entry names are no paths: they are Windows-1252 bytes, converted
// where an entry becomes a file.

// `path` as the file layer takes it; nullopt when it cannot name any file: it
// holds a NUL, or on Windows it is no valid UTF-8 (no UTF-16 name has it).
[[nodiscard]] std::optional<std::string> systemPath(std::string_view path);

// The characters of a path as a buffer of UTF-16 units counts them (every
// Windows-1252 character is one); bytes that are no UTF-8 count one each.
[[nodiscard]] std::size_t pathCharacters(std::string_view path);

}  // namespace lundrove::system
