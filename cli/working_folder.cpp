// Entering the folder of -C for the time of one verb.
#include "cli/working_folder.h"

#include <system_error>

#include "cli/system_paths.h"

namespace lundrove::cli {

WorkingFolder::~WorkingFolder() {
  if (saved_) {
    std::error_code ec;
    std::filesystem::current_path(*saved_, ec);
  }
}

std::string WorkingFolder::enter(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path saved = std::filesystem::current_path(ec);
  if (!ec) {
    std::filesystem::current_path(fsPathOf(folder), ec);
  }
  if (ec) {
    return systemReason(ec);
  }
  saved_ = std::move(saved);
  return {};
}

}  // namespace lundrove::cli
