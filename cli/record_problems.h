#pragma once

#include <string>
#include <vector>

#include "cli/console.h"

#include "engine/archive_check.h"

namespace lundrove::cli {

// What a finding says, in English: "data lie outside the file (position 140,
// size 400; the file has 300 bytes)".
[[nodiscard]] std::string problemText(const engine::RecordFinding& finding,
                                      const engine::DirectoryListing& listing);

// A problem of the header or the directory, as check prints it: "header:
// ..." or "directory: ...".
[[nodiscard]] std::string directoryProblemText(engine::DirectoryProblem problem,
                                               const engine::DirectoryListing& listing);

// What makes the archive damaged, one text each: every problem of its header
// and directory, then how many records point outside the file. Empty for an
// archive whose bytes are all there. Every verb gives this one verdict.
[[nodiscard]] std::vector<std::string> damageTexts(const engine::DirectoryListing& listing);

// Says "PATH: damaged: TEXT" on standard error for each of damageTexts();
// true when there was any.
[[nodiscard]] bool reportDamage(Console& console, const std::string& userPath,
                                const engine::DirectoryListing& listing);

}  // namespace lundrove::cli
