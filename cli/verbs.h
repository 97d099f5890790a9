/*
 * Declares the functions runVerb chooses between once the command line has parsed and asks for
 * neither help nor version; finishOutput may still raise the status they return.
 */
#pragma once

#include "cli/command_line.h"
#include "cli/console.h"

namespace lundrove::cli {

// Each verb's work; each returns the exit status.
[[nodiscard]] int listArchive(const Invocation& invocation, Console& console);
[[nodiscard]] int checkArchiveRecords(const Invocation& invocation, Console& console);
// Runs for both kExtract and kCat; the invocation's verb tells them apart.
[[nodiscard]] int extractEntries(const Invocation& invocation, Console& console);
[[nodiscard]] int createArchive(const Invocation& invocation, Console& console);
[[nodiscard]] int addEntries(const Invocation& invocation, Console& console);
[[nodiscard]] int deleteEntries(const Invocation& invocation, Console& console);
[[nodiscard]] int diffArchives(const Invocation& invocation, Console& console);
[[nodiscard]] int mountArchive(const Invocation& invocation, Console& console);

}  // namespace lundrove::cli
