// Reading the command line: the verb, its options and operands.
#include "cli/command_line.h"

#include <array>
#include <string_view>
#include <utility>

namespace lundrove::cli {
namespace {

constexpr std::array<std::pair<std::string_view, Verb>, 7> kVerbs = {{
    {"list", Verb::kList},
    {"extract", Verb::kExtract},
    {"create", Verb::kCreate},
    {"add", Verb::kAdd},
    {"delete", Verb::kDelete},
    {"check", Verb::kCheck},
    {"mount", Verb::kMount},
}};

// The verbs each option belongs to.
bool allowsFolder(Verb v) {
  return v == Verb::kExtract || v == Verb::kCreate || v == Verb::kAdd;
}

Parsed usage(Invocation invocation, std::string message) {
  return Parsed{std::move(invocation), std::move(message)};
}

// Sets the flag of a long or short option of `verb`; false when the verb has
// no such option.
bool setFlag(Invocation& inv, std::string_view option) {
  const Verb v = inv.verb;
  if (option == "--quiet" || option == "-q") {
    inv.quiet = true;
  } else if (v == Verb::kList && (option == "--long" || option == "-l")) {
    inv.longList = true;
  } else if (v == Verb::kList && option == "--json") {
    inv.json = true;
  } else if (v == Verb::kExtract && option == "--flat") {
    inv.flat = true;
  } else if (v == Verb::kExtract && (option == "--keep-old-files" || option == "-k")) {
    inv.keepOld = true;
  } else if (v == Verb::kMount && (option == "--foreground" || option == "-f")) {
    inv.foreground = true;
  } else {
    return false;
  }
  return true;
}

// What each verb needs after its archive.
std::string checkOperands(const Invocation& inv) {
  const std::string verb = verbName(inv.verb);
  if (inv.archive.empty()) {
    return verb + ": no ARCHIVE given";
  }
  if (inv.archive == "-") {
    return verb +
           ": '-' is not an archive name (archives are not read from or written to "
           "standard input and output)";
  }
  const bool takesOperands = inv.verb != Verb::kList && inv.verb != Verb::kCheck;
  if (!takesOperands && !inv.operands.empty()) {
    return verb + ": unexpected operand '" + inv.operands.front() + "'";
  }
  if ((inv.verb == Verb::kCreate || inv.verb == Verb::kAdd) && inv.operands.empty()) {
    return verb + ": no PATH given";
  }
  if (inv.verb == Verb::kMount && inv.operands.size() != 1) {
    return inv.operands.empty() ? verb + ": no DIR given"
                                : verb + ": unexpected operand '" + inv.operands[1] + "'";
  }
  if (inv.verb == Verb::kDelete && inv.operands.empty()) {
    return verb + ": no NAME or PATTERN given";
  }
  return {};
}

}  // namespace

const char* verbName(Verb verb) {
  for (const auto& [name, v] : kVerbs) {
    if (v == verb) {
      return name.data();
    }
  }
  return "";
}

Parsed parseCommandLine(const std::vector<std::string>& args) {
  Invocation inv;
  std::size_t i = 0;
  if (args.empty()) {
    return usage(inv, "no verb given");
  }
  const std::string& first = args[0];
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
  if (inv.verb == Verb::kNone) {
    return usage(inv, first.starts_with("-") ? "unknown option '" + first + "'"
                                             : "unknown verb '" + first + "'");
  }
  const std::string verb = verbName(inv.verb);
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded || a == "-" || !a.starts_with("-")) {
      positional.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      inv.help = true;
      return {inv, {}};
    } else if (allowsFolder(inv.verb) && (a == "-C" || a == "--directory")) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        return usage(inv, verb + ": option '" + a + "' needs a folder");
      }
      inv.folder = args[++i];
    } else if (allowsFolder(inv.verb) &&
               (a.starts_with("--directory=") || (a.starts_with("-C") && a.size() > 2))) {
      inv.folder = a.substr(a.find_first_of("=C") + 1);
      if (inv.folder->empty()) {
        return usage(inv, verb + ": option '--directory' needs a folder");
      }
    } else if (!setFlag(inv, a)) {
      return usage(inv, verb + ": unknown option '" + a + "'");
    }
  }
  if (!positional.empty()) {
    inv.archive = positional.front();
    inv.operands.assign(positional.begin() + 1, positional.end());
  }
  if (inv.longList && inv.json) {
    return usage(inv, verb + ": --long and --json cannot be used together");
  }
  if (std::string problem = checkOperands(inv); !problem.empty()) {
    return usage(inv, std::move(problem));
  }
  return {inv, {}};
}

}  // namespace lundrove::cli
