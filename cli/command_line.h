#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lundrove::cli {

enum class Verb { kNone, kList, kExtract, kCreate, kAdd, kDelete, kCheck, kMount };

// What the arguments ask for.
struct Invocation {
  Verb verb = Verb::kNone;
  bool help = false;     // --help: the program's or the verb's
  bool version = false;  // --version
  std::string archive;
  std::optional<std::string> folder;  // -C DIR
  std::vector<std::string> operands;  // names, patterns or paths after the archive
  bool longList = false;
  bool json = false;
  bool flat = false;
  bool keepOld = false;
  bool quiet = false;
  bool foreground = false;  // mount: serve in the foreground
};

// The arguments read, or what is wrong with them (for a usage message).
struct Parsed {
  Invocation invocation;
  std::string usageError;  // empty when the arguments are usable
};

// Reads the arguments (without the program name). Options may stand before,
// between or after the operands; "--" ends them.
[[nodiscard]] Parsed parseCommandLine(const std::vector<std::string>& args);

// The verb's name as typed ("list"), "" for kNone.
[[nodiscard]] const char* verbName(Verb verb);

}  // namespace lundrove::cli
