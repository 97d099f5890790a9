#pragma once

// Where one harness run writes: a root that the harness walks whole after
// the run, and inside it, two levels down, the folder the run works in, so
// that a file written at "work/out/../../NAME" still lands inside the walk.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lundrove::fuzz {

class ScratchSpace {
 public:
  virtual ~ScratchSpace() = default;

  enum class Kind { kFile, kFolder, kOther };  // kOther: a link, a pipe, ...

  // The folder the run works in, as a path the engine is given; it exists
  // and is empty, and lies at "box/work" under the root.
  [[nodiscard]] virtual std::string workFolder() const = 0;
  [[nodiscard]] virtual bool writeFile(const std::string& path,
                                       std::span<const std::byte> bytes) = 0;
  [[nodiscard]] virtual bool makeFolder(const std::string& path) = 0;
  // The bytes of the regular file at `path`; nothing for anything else, a
  // link included. They stay valid until the next call on the scratch space.
  [[nodiscard]] virtual std::optional<std::span<const std::byte>> readFile(
      const std::string& path) = 0;
  // Calls `visit` with everything under the root, recursively, links not
  // followed: its path relative to the root ("/" between parts) and its
  // kind, in no particular order.
  virtual void walk(const std::function<void(std::string_view, Kind)>& visit) = 0;
  // Removes everything but the work folder and the folders above it.
  virtual void empty() = 0;
};

}  // namespace lundrove::fuzz
