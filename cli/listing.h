#pragma once

#include <optional>
#include <string>

#include "cli/console.h"
#include "engine/directory_listing.h"

namespace lundrove::cli {

// Reads the directory of the archive at `userPath` (UTF-8); nullopt after a
// message when it cannot be.
[[nodiscard]] std::optional<engine::DirectoryListing> readListing(Console& console,
                                                                  const std::string& userPath);

// "the directory announces 5 records; the file holds only 3": why records
// are missing.
[[nodiscard]] std::string missingText(const engine::DirectoryListing& listing);

}  // namespace lundrove::cli
