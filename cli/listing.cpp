// Reading an archive's directory for list and check.
#include "cli/listing.h"

#include "cli/messages.h"
#include "cli/names.h"

namespace lundrove::cli {

// The message is already out when this gives nullopt, so callers only return their exit code. A
// directory with missing records can still come back as a listing; callers ask missing() for that.
std::optional<engine::DirectoryListing> readListing(Console& console, const std::string& userPath) {
  engine::DirectoryListing listing;
  if (const engine::Status status = engine::readDirectoryListing(userPath, listing); !status.ok()) {
    complain(console, displayPath(userPath) + ": " + failureReason(status.failure()));
    return std::nullopt;
  }
  return listing;
}

// The wording fits only when records are missing, so callers test missing() first.
std::string missingText(const engine::DirectoryListing& listing) {
  return "the directory announces " + std::to_string(listing.announced) +
         " record(s) at position " + std::to_string(listing.header.dirOffset) + "; the file (" +
         std::to_string(listing.fileSize) + " bytes) holds only " +
         std::to_string(listing.records.size());
}

}  // namespace lundrove::cli
