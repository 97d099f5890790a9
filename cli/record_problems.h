#pragma once

#include <string>

#include "engine/archive_check.h"

namespace lundrove::cli {

// What a finding says, in English: "data lie outside the file (position 140,
// size 400; the file has 300 bytes)".
[[nodiscard]] std::string problemText(const engine::RecordFinding& finding,
                                      const engine::DirectoryListing& listing);

// True for the problems that make a record's data unreadable: the archive
// is damaged (as it is when records are missing).
[[nodiscard]] bool isDamage(engine::RecordProblem problem);

}  // namespace lundrove::cli
