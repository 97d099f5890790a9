#pragma once

#include <string>

#include "tests/fuzz/scratch_space.h"

namespace lundrove::fuzz {

// A scratch space on the memory file system, at /scratch; the engine built
// with the memory file layer sees the same tree.
class MemoryScratch final : public ScratchSpace {
 public:
  MemoryScratch();

  [[nodiscard]] std::string workFolder() const override { return "/scratch/box/work"; }
  [[nodiscard]] bool writeFile(const std::string& path, std::span<const std::byte> bytes) override;
  [[nodiscard]] bool makeFolder(const std::string& path) override;
  [[nodiscard]] std::optional<std::span<const std::byte>> readFile(
      const std::string& path) override;
  void walk(const std::function<void(std::string_view, Kind)>& visit) override;
  void empty() override;
};

}  // namespace lundrove::fuzz
