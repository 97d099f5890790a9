// The program: reads the command line and runs the verb.
#include "cli/run.h"

#include "cli/command_line.h"
#include "cli/help_text.h"
#include "cli/messages.h"
#include "cli/verbs.h"

namespace lundrove::cli {

int run(const std::vector<std::string>& args, Console& console) {
  const Parsed parsed = parseCommandLine(args);
  const Invocation& inv = parsed.invocation;
  if (!parsed.usageError.empty()) {
    complain(console, parsed.usageError);
    console.err << tryHelpLine(inv.verb);
    return kExitUsage;
  }
  if (inv.help) {
    console.out << helpText(inv.verb);
    return kExitOk;
  }
  if (inv.version) {
    console.out << versionText();
    return kExitOk;
  }
  switch (inv.verb) {
    case Verb::kList:
      return listArchive(inv, console);
    case Verb::kCheck:
      return checkArchiveRecords(inv, console);
    case Verb::kExtract:
      return extractEntries(inv, console);
    case Verb::kCreate:
      return createArchive(inv, console);
    case Verb::kAdd:
      return addEntries(inv, console);
    case Verb::kDelete:
      return deleteEntries(inv, console);
    case Verb::kMount:
      return mountArchive(inv, console);
    case Verb::kNone:
      break;
  }
  return kExitUsage;
}

}  // namespace lundrove::cli
