#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "cli/archive_session.h"
#include "cli/command_line.h"
#include "cli/console.h"

namespace lundrove::cli {

// The names in `text`: one a line (a "\r" before the line end dropped, as
// Windows editors write them), or each ending in a NUL with `nullSeparated`
// (as find -print0 gives them). Empty names are skipped.
[[nodiscard]] std::vector<std::string> splitNameList(std::string_view text, bool nullSeparated);

// The names of the file of -T ("-": standard input); nullopt after a
// message when it cannot be read.
[[nodiscard]] std::optional<std::vector<std::string>> readNameList(Console& console,
                                                                   const std::string& from,
                                                                   bool nullSeparated);

// What the operands, -T and --exclude of an extract or a cat pick; nullopt
// after a message when the names of -T cannot be read.
[[nodiscard]] std::optional<EntryPicking> entryPickingOf(Console& console,
                                                         const Invocation& invocation);

}  // namespace lundrove::cli
