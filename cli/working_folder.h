#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lundrove::cli {

// Makes a folder the current one for the life of the object, as tar's -C
// does: the files below it are then opened by their short relative paths,
// which the system resolves faster than long ones. The previous current
// folder comes back at the end.
class WorkingFolder {
 public:
  WorkingFolder() = default;
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  // Enters `folder`; the system's reason when it cannot, empty on success.
  [[nodiscard]] std::string enter(const std::string& folder);

 private:
  std::optional<std::filesystem::path> saved_;
};

}  // namespace lundrove::cli
