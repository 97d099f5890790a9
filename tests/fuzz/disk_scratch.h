#pragma once

#include <string>
#include <vector>

#include "tests/fuzz/scratch_space.h"

namespace lundrove::fuzz {

// A scratch space in a folder of the real file system, read and walked with
// the system's calls directly (not through the engine's file layer).
class DiskScratch final : public ScratchSpace {
 public:
  // `root` must exist; the work folder is made inside it.
  explicit DiskScratch(std::string root);

  [[nodiscard]] std::string workFolder() const override { return root_ + "/box/work"; }
  [[nodiscard]] bool writeFile(const std::string& path, std::span<const std::byte> bytes) override;
  [[nodiscard]] bool makeFolder(const std::string& path) override;
  [[nodiscard]] std::optional<std::span<const std::byte>> readFile(
      const std::string& path) override;
  void walk(const std::function<void(std::string_view, Kind)>& visit) override;
  void empty() override;

 private:
  std::string root_;
  std::vector<std::byte> read_;  // the bytes readFile() last gave
};

}  // namespace lundrove::fuzz
