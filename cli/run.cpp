// The program: reads the command line, runs the verb, and makes sure that
// what it wrote reached standard output.
#include "cli/run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/command_line.h"
#include "cli/help_text.h"
#include "cli/messages.h"
#include "cli/verbs.h"

namespace lundrove::cli {
namespace {

int runVerb(const std::vector<std::string>& args, Console& console) {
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
    case Verb::kCat:
      return extractEntries(inv, console);
    case Verb::kCreate:
      return createArchive(inv, console);
    case Verb::kAdd:
      return addEntries(inv, console);
    case Verb::kDelete:
      return deleteEntries(inv, console);
    case Verb::kDiff:
      return diffArchives(inv, console);
    case Verb::kMount:
      return mountArchive(inv, console);
    case Verb::kNone:
      break;
  }
  return kExitUsage;
}

}  // namespace

int finishOutput(Console& console, int status, int troubleStatus) {
  console.out.flush();
  if (console.bytes != nullptr) {
    console.bytes->flush();
  }
  if (console.out.fail() || (console.bytes != nullptr && console.bytes->fail())) {
    const int why = console.outFailure ? console.outFailure() : 0;
    // A reader that went away (a pipe into head) stops the program as the
    // signal does elsewhere: without a word, but not as a success.
    if (why != EPIPE) {
      complain(console, std::string("write error on standard output") +
                            (why != 0 ? std::string(": ") + systemReason(why) : ""));
    }
    status = std::max(status, troubleStatus);
  }
  console.err.flush();
  if (console.err.fail()) {
    status = std::max(status, troubleStatus);
  }
  return status;
}

int run(const std::vector<std::string>& args, Console& console) {
  const int status = runVerb(args, console);
  // diff says 1 when the archives differ: trouble is 2 there, as with cmp.
  const bool diff = !args.empty() && args.front() == verbName(Verb::kDiff);
  return finishOutput(console, status, diff ? kExitUsage : kExitTrouble);
}

}  // namespace lundrove::cli
