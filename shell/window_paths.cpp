// The window's paths and the system's.
#include "shell/window_paths.h"

#include <utility>

#include "system/system_path.h"
#include "system/win1252.h"

namespace lundrove::shell {

std::optional<engine::Failure> windowPathFailure(std::string_view path, int row) {
  // Length is tested first, so a path that is both too long and not representable is reported as
  // kPathTooLong.
  if (system::pathCharacters(path) > kMaxPathLength) {
    return engine::Failure{engine::FailureKind::kPathTooLong, std::string(path), row};
  }
  if (!system::systemPath(path)) {
    return engine::Failure{engine::FailureKind::kNameNotRepresentable, std::string(path), row};
  }
  return std::nullopt;
}

std::string windowPathOf(std::string_view systemPath) {
  if (std::optional<std::string> win1252 = system::utf8ToWin1252(systemPath)) {
    return std::move(*win1252);
  }
  std::string shown;
  const std::optional<std::u16string> units = system::utf8ToUtf16(systemPath);
  if (!units) {
    // Bytes that are no UTF-8 (a Linux name): ASCII as it is.
    for (const char c : systemPath) {
      // Where char is signed, a byte such as 0xE9 is negative and would pass as ASCII without the
      // cast.
      shown.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
    }
    return shown;
  }
  for (std::size_t i = 0; i < units->size(); ++i) {
    const char16_t unit = (*units)[i];
    // A high surrogate takes the low one after it along, so U+1F600 (0xD83D 0xDE00) shows as one
    // "?" and not two.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      ++i;  // one character in two units
    }
    const std::optional<unsigned char> byte = system::codePointToWin1252(unit);
    // A NUL becomes "?" as well, whatever byte the conversion gives for it.
    shown.push_back(byte && unit != 0 ? static_cast<char>(*byte) : '?');
  }
  return shown;
}

}  // namespace lundrove::shell
