#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/option_parser.h"

namespace lundrove::cli {

enum class Verb { kNone, kList, kExtract, kCat, kCreate, kAdd, kDelete, kCheck, kDiff, kMount };

// What the arguments ask for.
struct Invocation {
  Verb verb = Verb::kNone;
  bool help = false;     // --help: the program's or the verb's
  bool version = false;  // --version
  std::string archive;
  std::optional<std::string> folder;     // -C DIR
  std::vector<std::string> operands;     // names, patterns or paths after the archive
  std::vector<std::string> excludes;     // --exclude PATTERN, in the order given
  std::optional<std::string> filesFrom;  // -T FILE: more operands, one a line ("-": standard input)
  bool nullSeparated = false;            // --null: the names of -T end in NUL, not a line end
  bool longList = false;
  bool json = false;
  bool sha256 = false;
  bool flat = false;
  bool keepOld = false;
  bool toStdout = false;  // extract -O and cat: the entries' bytes to standard output
  bool verbose = false;
  bool quiet = false;
  bool compact = false;     // add, delete: rewrite the archive whole, without gaps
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

// Every verb, in the order the help lists them.
[[nodiscard]] std::span<const Verb> allVerbs();

// The options `verb` takes.
[[nodiscard]] std::vector<OptionSpec> optionsOf(Verb verb);

}  // namespace lundrove::cli
