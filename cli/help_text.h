#pragma once

#include <string>

#include "cli/command_line.h"

namespace lundrove::cli {

// The --help text of the program (kNone) or of one verb.
[[nodiscard]] std::string helpText(Verb verb);

// The --version text.
[[nodiscard]] std::string versionText();

// The line that follows a usage error.
[[nodiscard]] std::string tryHelpLine(Verb verb);

}  // namespace lundrove::cli
