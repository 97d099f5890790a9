// Reading the command line: the verb, its options and operands.
#include "cli/command_line.h"

#include <array>
#include <string_view>
#include <utility>

namespace lundrove::cli {
namespace {

// Turns the words after the program name into an Invocation, or into a usage message when they do
// not fit together. Fixed tables hold the verb names, their order, and the options with the set of
// verbs that take each. The first word picks the verb, the verb picks the option specs handed to
// the word reader, and the hits and operands that come back fill the Invocation. Only then are
// options checked against each other and operands against the verb, and the first problem found
// ends the reading.
constexpr std::array<std::pair<std::string_view, Verb>, 9> kVerbs = {{
    {"list", Verb::kList},
    {"extract", Verb::kExtract},
    {"cat", Verb::kCat},
    {"create", Verb::kCreate},
    {"add", Verb::kAdd},
    {"delete", Verb::kDelete},
    {"check", Verb::kCheck},
    {"diff", Verb::kDiff},
    {"mount", Verb::kMount},
}};

// Holds the same verbs as kVerbs in the same order. A new verb has to go into both: missing here,
// it would parse but not appear in allVerbs().
constexpr std::array<Verb, 9> kVerbOrder = {Verb::kList,   Verb::kExtract, Verb::kCat,
                                            Verb::kCreate, Verb::kAdd,     Verb::kDelete,
                                            Verb::kCheck,  Verb::kDiff,    Verb::kMount};

enum OptionId {
  kHelp,
  kQuiet,
  kLong,
  kJson,
  kSha256,
  kDirectory,
  kFlat,
  kKeepOld,
  kToStdout,
  kVerbose,
  kExclude,
  kFilesFrom,
  kNull,
  kForeground,
  kCompact,
};

// The verbs an option belongs to, as a set of bits.
constexpr unsigned bit(Verb verb) {
  // The enum value is the bit's place: kNone takes bit 0, kList gives 1u << 1 = 2 and kMount gives
  // 1u << 9 = 512.
  return 1u << static_cast<unsigned>(verb);
}
// With all bits set, a verb added later takes these options without a change here.
constexpr unsigned kEveryVerb = ~0u;
constexpr unsigned kStorers = bit(Verb::kExtract) | bit(Verb::kCreate) | bit(Verb::kAdd);
constexpr unsigned kPickers = kStorers | bit(Verb::kCat);

struct VerbOption {
  OptionSpec spec;
  unsigned verbs;
};

// The last text of a spec names the value the option needs; it is empty for the options whose
// hit.value apply() does not read. The order of the rows is the order optionsOf() returns.
constexpr VerbOption kOptions[] = {
    {{"help", 'h', kHelp, ""}, kEveryVerb},
    {{"quiet", 'q', kQuiet, ""}, kEveryVerb},
    {{"long", 'l', kLong, ""}, bit(Verb::kList)},
    {{"json", '\0', kJson, ""}, bit(Verb::kList) | bit(Verb::kDiff)},
    {{"sha256", '\0', kSha256, ""}, bit(Verb::kList)},
    {{"directory", 'C', kDirectory, "a folder"}, kStorers},
    {{"flat", '\0', kFlat, ""}, bit(Verb::kExtract)},
    {{"keep-old-files", 'k', kKeepOld, ""}, bit(Verb::kExtract)},
    {{"to-stdout", 'O', kToStdout, ""}, bit(Verb::kExtract)},
    {{"verbose", 'v', kVerbose, ""}, kStorers | bit(Verb::kDelete)},
    {{"exclude", '\0', kExclude, "a pattern"}, kPickers},
    {{"files-from", 'T', kFilesFrom, "a file"}, kPickers},
    {{"null", '\0', kNull, ""}, kPickers},
    {{"foreground", 'f', kForeground, ""}, bit(Verb::kMount)},
    {{"compact", '\0', kCompact, ""}, bit(Verb::kAdd) | bit(Verb::kDelete)},
};

// Keeps what was read so far beside the message, so the caller still sees the verb once it is
// known.
Parsed usage(Invocation invocation, std::string message) {
  return Parsed{std::move(invocation), std::move(message)};
}

// Flags are only switched on here, so giving one twice changes nothing. For an option with a
// single value, such as -C, the last one given wins.
void apply(Invocation& inv, const OptionHit& hit) {
  switch (static_cast<OptionId>(hit.id)) {
    case kHelp:
      inv.help = true;
      break;
    case kQuiet:
      inv.quiet = true;
      break;
    case kLong:
      inv.longList = true;
      break;
    case kJson:
      inv.json = true;
      break;
    case kSha256:
      inv.sha256 = true;
      break;
    case kDirectory:
      inv.folder = hit.value;
      break;
    case kFlat:
      inv.flat = true;
      break;
    case kKeepOld:
      inv.keepOld = true;
      break;
    case kToStdout:
      inv.toStdout = true;
      break;
    case kVerbose:
      inv.verbose = true;
      break;
    case kExclude:
      // Patterns add up instead of replacing each other.
      inv.excludes.push_back(hit.value);
      break;
    case kFilesFrom:
      inv.filesFrom = hit.value;
      break;
    case kNull:
      inv.nullSeparated = true;
      break;
    case kForeground:
      inv.foreground = true;
      break;
    case kCompact:
      inv.compact = true;
      break;
  }
}

// Options that do not go together.
std::string checkOptions(const Invocation& inv) {
  const std::string verb = verbName(inv.verb);
  if (inv.longList && inv.json) {
    return verb + ": --long and --json cannot be used together";
  }
  if (inv.sha256 && !inv.longList && !inv.json) {
    return verb + ": --sha256 goes with --long or --json";
  }
  if (inv.nullSeparated && !inv.filesFrom) {
    return verb + ": --null goes with --files-from";
  }
  // For cat, toStdout is already set when this runs, but kOptions gives cat none of the options
  // refused here and in the next check.
  if (inv.toStdout && (inv.folder || inv.flat || inv.keepOld)) {
    return verb + ": --to-stdout writes no file: -C, --flat and --keep-old-files do not apply";
  }
  if (inv.toStdout && inv.verbose) {
    return verb + ": --verbose would mix names into the bytes of --to-stdout";
  }
  return {};
}

// What each verb needs after its archive.
std::string checkOperands(const Invocation& inv) {
  const std::string verb = verbName(inv.verb);
  // An archive typed as an empty string ends here just like one left out.
  if (inv.archive.empty()) {
    return verb + ": no ARCHIVE given";
  }
  if (inv.archive == "-") {
    return verb +
           ": '-' is not an archive name (archives are not read from or written to "
           "standard input and output)";
  }
  if (inv.verb == Verb::kCheck && !inv.operands.empty()) {
    return verb + ": unexpected operand '" + inv.operands.front() + "'";
  }
  if (inv.verb == Verb::kDiff) {
    if (inv.operands.empty()) {
      return verb + ": no second ARCHIVE given";
    }
    // The first archive is no longer among the operands: 'diff a b c' leaves {b, c}, so the one
    // too many is c, at index 1.
    if (inv.operands.size() > 1) {
      return verb + ": unexpected operand '" + inv.operands[1] + "'";
    }
    if (inv.operands.front() == "-") {
      return verb + ": '-' is not an archive name";
    }
  }
  if (inv.verb == Verb::kMount && inv.operands.size() != 1) {
    return inv.operands.empty() ? verb + ": no DIR given"
                                : verb + ": unexpected operand '" + inv.operands[1] + "'";
  }
  const bool namesFromFile = inv.filesFrom.has_value();
  // Only the presence of -T counts. The file is not read yet, so a list without names passes this
  // check.
  if ((inv.verb == Verb::kCreate || inv.verb == Verb::kAdd) && inv.operands.empty() &&
      !namesFromFile) {
    return verb + ": no PATH given";
  }
  if ((inv.verb == Verb::kDelete || inv.verb == Verb::kCat) && inv.operands.empty() &&
      !namesFromFile) {
    return verb + ": no NAME or PATTERN given";
  }
  return {};
}

}  // namespace

const char* verbName(Verb verb) {
  for (const auto& [name, v] : kVerbs) {
    if (v == verb) {
      // The view covers a whole string literal, so data() ends in NUL and stays valid as long as
      // the program runs.
      return name.data();
    }
  }
  return "";
}

std::span<const Verb> allVerbs() {
  return kVerbOrder;
}

std::vector<OptionSpec> optionsOf(Verb verb) {
  std::vector<OptionSpec> specs;
  for (const VerbOption& option : kOptions) {
    if ((option.verbs & bit(verb)) != 0) {
      specs.push_back(option.spec);
    }
  }
  return specs;
}

Parsed parseCommandLine(const std::vector<std::string>& args) {
  Invocation inv;
  if (args.empty()) {
    return usage(inv, "no verb given");
  }
  const std::string& first = args[0];
  // Before a verb, --help leaves inv.verb at kNone, which tells the program's help from a verb's.
  // The words after it are not looked at.
  if (first == "--help" || first == "-h") {
    inv.help = true;
    return {inv, {}};
  }
  if (first == "--version") {
    inv.version = true;
    return {inv, {}};
  }
  for (const auto& [name, v] : kVerbs) {
    if (first == name) {
      inv.verb = v;
    }
  }
  // Only an exact name in first place sets the verb, so '-q list' is refused with "unknown option
  // '-q'".
  if (inv.verb == Verb::kNone) {
    return usage(inv, first.starts_with("-") ? "unknown option '" + first + "'"
                                             : "unknown verb '" + first + "'");
  }
  const std::vector<OptionSpec> specs = optionsOf(inv.verb);
  const OptionWords words = readOptionWords(std::span<const std::string>(args).subspan(1), specs);
  // Hits are applied before words.error is looked at, so a --help among them wins over a mistake
  // elsewhere in the line.
  for (const OptionHit& hit : words.options) {
    apply(inv, hit);
    if (inv.help) {
      return {inv, {}};
    }
  }
  const std::string verb = verbName(inv.verb);
  if (!words.error.empty()) {
    return usage(inv, verb + ": " + words.error);
  }
  // From here on cat counts as writing to standard output, as extract -O does.
  if (inv.verb == Verb::kCat) {
    inv.toStdout = true;
  }
  if (!words.operands.empty()) {
    inv.archive = words.operands.front();
    inv.operands.assign(words.operands.begin() + 1, words.operands.end());
  }
  if (std::string problem = checkOptions(inv); !problem.empty()) {
    return usage(inv, std::move(problem));
  }
  if (std::string problem = checkOperands(inv); !problem.empty()) {
    return usage(inv, std::move(problem));
  }
  return {inv, {}};
}

}  // namespace lundrove::cli
