// The texts of --help and --version. They say what the manual page says.
#include "cli/help_text.h"

namespace lundrove::cli {
namespace {

// Holds the fixed texts that the program prints about itself and picks the one that fits a verb.
// Each verb has its own constant, and the text for the whole program serves when no verb was
// given. A separate short line, for use after a mistake, sends the user to the same texts. Nothing
// here is computed from the options themselves, so a changed option, default or exit status has to
// be changed here by hand. Backslashes are doubled in the source: four of them print as two.
constexpr const char* kListHelp =
    "Usage: lundrove-pak list ARCHIVE [--long] [--sha256] [--json] [NAME|PATTERN ...]\n"
    "Print the name of every entry of ARCHIVE, or of those named, one a line, in\n"
    "directory order. A backslash shows as \\\\, control characters as \\n, \\t or\n"
    "\\ooo, so that every name shown is one line that names one entry.\n"
    "\n"
    "  -l, --long      also print each entry's size and position, in columns\n"
    "      --sha256    with --long or --json: also each entry's SHA-256\n"
    "      --json      print one JSON document: every entry's name (its exact\n"
    "                  characters), size and position, and the problems of a\n"
    "                  damaged record\n"
    "  -q, --quiet     draw no progress line\n"
    "  -h, --help      print this help\n";

// Several promises here rest on extractEntries: without -C the folder is empty, which means the
// current one; --flat chooses file titles; -k leads to the "exists; kept" message. The example
// agrees with outputPath, which joins "DIR" and "maps/start.bsp" into "DIR/maps/start.bsp".
// Together with -O, -v prints nothing, because that path returns before the names.
constexpr const char* kExtractHelp =
    "Usage: lundrove-pak extract ARCHIVE [-C DIR] [--flat] [--keep-old-files]\n"
    "                            [--to-stdout] [--verbose] [--exclude PATTERN]\n"
    "                            [--files-from FILE [--null]] [NAME|PATTERN ...]\n"
    "Write every entry of ARCHIVE, or those named, below DIR, keeping the\n"
    "folders of the names (maps/start.bsp is written as DIR/maps/start.bsp).\n"
    "A NAME also selects the entries below it; in a PATTERN, * and ? do not\n"
    "match \"/\". Nothing is written outside DIR and no link below it is followed.\n"
    "\n"
    "  -C, --directory DIR   write below DIR (default: the current folder)\n"
    "      --flat            write every entry directly in DIR under its file title\n"
    "  -k, --keep-old-files  keep files that already exist (and report them)\n"
    "  -O, --to-stdout       write the entries' bytes, in directory order, to\n"
    "                        standard output, and no file\n"
    "  -v, --verbose         print the name of each entry written\n"
    "      --exclude PATTERN leave out the entries PATTERN selects, or whose name\n"
    "                        after a \"/\" it selects (may be given again)\n"
    "  -T, --files-from FILE also the entries named in FILE (\"-\": standard input),\n"
    "                        one a line, taken as they are (no patterns)\n"
    "      --null            the names of FILE end in a NUL (find -print0)\n"
    "  -q, --quiet           draw no progress line\n"
    "  -h, --help            print this help\n";

// The operand stands without brackets here, unlike in the text of extract, where leaving it out
// means every entry. Directory order has to hold for both verbs, since they are described as the
// same operation.
constexpr const char* kCatHelp =
    "Usage: lundrove-pak cat ARCHIVE [--exclude PATTERN] [--files-from FILE [--null]]\n"
    "                        NAME|PATTERN ...\n"
    "Write the bytes of the entries named to standard output, in directory order,\n"
    "and no file: the short form of an extract to standard output.\n"
    "\n"
    "      --exclude PATTERN leave out the entries PATTERN selects (may be given again)\n"
    "  -T, --files-from FILE also the entries named in FILE (\"-\": standard input)\n"
    "      --null            the names of FILE end in a NUL (find -print0)\n"
    "  -q, --quiet           draw no progress line\n"
    "  -h, --help            print this help\n";

// The rules for names are those of gatherFiles and relativeOperand. "./maps//a.bsp" is stored as
// "maps/a.bsp", while an absolute path or a ".." part is refused. A single refusal makes
// gatherFiles return nothing, which is what "nothing is written" rests on. The sorted order runs
// over all operands together, and a file reached twice is stored once: the PATHs "b a b" give a,
// then b.
constexpr const char* kCreateHelp =
    "Usage: lundrove-pak create ARCHIVE [-C DIR] [--verbose] [--exclude PATTERN]\n"
    "                           [--files-from FILE [--null]] PATH ...\n"
    "Write a new ARCHIVE from the files and folders PATH (folders with everything\n"
    "in them, in sorted order). Stored names are the paths relative to DIR,\n"
    "with \"/\" between folders, in Windows-1252. A name that cannot be stored\n"
    "(longer than 55 bytes, not representable in Windows-1252, absolute, holding\n"
    "\"..\") is refused and nothing is written.\n"
    "\n"
    "  -C, --directory DIR   take the PATHs relative to DIR (default: the current folder)\n"
    "  -v, --verbose         print the name of each entry stored\n"
    "      --exclude PATTERN leave out the files and folders PATTERN selects, or\n"
    "                        whose path after a \"/\" it selects (may be given again)\n"
    "  -T, --files-from FILE also the PATHs in FILE (\"-\": standard input), one a line\n"
    "      --null            the PATHs of FILE end in a NUL (find -print0)\n"
    "  -q, --quiet           draw no progress line\n"
    "  -h, --help            print this help\n";

// Refers to create for the naming, so a change to the rules there changes the meaning here. The
// order told matters: until the header is repointed, it still leads to the old directory. The
// archive may lie among the files: met inside a folder it is left out with a message, but given as
// a PATH itself it is refused, and then nothing is stored.
constexpr const char* kAddHelp =
    "Usage: lundrove-pak add ARCHIVE [-C DIR] [--verbose] [--compact]\n"
    "                        [--exclude PATTERN] [--files-from FILE [--null]]\n"
    "                        PATH ...\n"
    "Add the files and folders PATH to ARCHIVE, named as create names them; an\n"
    "entry of the same name is replaced. The new bytes and directory are appended\n"
    "and the header repointed last; when there is no archive, it is made.\n"
    "\n"
    "  -C, --directory DIR   take the PATHs relative to DIR (default: the current folder)\n"
    "  -v, --verbose         print the name of each entry stored, and say when\n"
    "                        the archive is new\n"
    "      --compact         rewrite the archive whole, without gaps\n"
    "      --exclude PATTERN leave out the files and folders PATTERN selects\n"
    "  -T, --files-from FILE also the PATHs in FILE (\"-\": standard input), one a line\n"
    "      --null            the PATHs of FILE end in a NUL (find -print0)\n"
    "  -q, --quiet           draw no progress line\n"
    "  -h, --help            print this help\n";

// Stricter than extract: there an operand that matches nothing only spoils the exit status and the
// other entries are still written, here it stops the whole change. Since the old bytes stay and a
// directory is appended, a delete without --compact makes the file longer, not shorter.
constexpr const char* kDeleteHelp =
    "Usage: lundrove-pak delete ARCHIVE [--verbose] [--compact] NAME|PATTERN ...\n"
    "Remove the entries named from ARCHIVE. A NAME also selects the entries\n"
    "below it; in a PATTERN, * and ? do not match \"/\". When one of them\n"
    "matches no entry, nothing is changed. A new directory is appended and the\n"
    "header repointed last; the entries' bytes stay in the file as gaps.\n"
    "\n"
    "  -v, --verbose   print the name of each entry removed\n"
    "      --compact   rewrite the archive whole, without gaps\n"
    "  -q, --quiet     draw no progress line\n"
    "  -h, --help      print this help\n";

// Lists the kinds of problem one by one, so a new kind of finding needs its words here. Status 1
// agrees with the program's text, where it also stands for a damaged archive.
constexpr const char* kCheckHelp =
    "Usage: lundrove-pak check ARCHIVE\n"
    "Read every record of ARCHIVE and print one line for each problem: data\n"
    "outside the file or overlapping the header or the directory, records the\n"
    "file lacks, names without a terminator or not representable in\n"
    "Windows-1252, duplicate names. The exit status is 1 when any is found.\n"
    "\n"
    "  -q, --quiet     draw no progress line\n"
    "  -h, --help      print this help\n";

// The exit statuses differ from those of the other verbs: 1 is an ordinary answer here and trouble
// moves to 2, so a script must not treat them alike. Entries of 10 and 12 bytes are told apart by
// their sizes, two of 10 bytes by their SHA-256.
constexpr const char* kDiffHelp =
    "Usage: lundrove-pak diff ARCHIVE OTHER [--json]\n"
    "Compare two archives entry by entry, in name order: one line for each entry\n"
    "only in ARCHIVE, only in OTHER, or in both with other bytes (their sizes, or\n"
    "when those are the same their SHA-256). The exit status is 0 when they hold\n"
    "the same entries, 1 when they differ, 2 on trouble.\n"
    "\n"
    "      --json      print one JSON document instead\n"
    "  -q, --quiet     draw no progress line\n"
    "  -h, --help      print this help\n";

// The later of two entries of one name wins, as it does when extract gives two entries the same
// output. Reads fail after a change because positions taken from the old directory need no longer
// fit the file.
constexpr const char* kMountHelp =
    "Usage: lundrove-pak mount ARCHIVE DIR [--foreground]\n"
    "Show the entries of ARCHIVE as read-only files below the folder DIR, in\n"
    "their folders, until it is unmounted with fusermount3 (Linux, through FUSE).\n"
    "Entries whose names give no file, or whose data are not all in the archive,\n"
    "are left out and named on standard error; of two entries of one name, the\n"
    "later one is shown. Once the archive changes, every read fails.\n"
    "\n"
    "  -f, --foreground  keep serving in the foreground until unmounted\n"
    "  -q, --quiet       draw no progress line\n"
    "  -h, --help        print this help\n";

// Repeats the usage of each verb in short form, so a new verb or a changed operand must be entered
// here as well as in its own text. The exit statuses common to the verbs are explained only here.
// The columns are made with spaces and have to be realigned by hand.
constexpr const char* kProgramHelp =
    "Usage: lundrove-pak VERB ARCHIVE [OPTION ...] [OPERAND ...]\n"
    "List, extract, create, change and compare PAK archives.\n"
    "\n"
    "Verbs:\n"
    "  list ARCHIVE [--long] [--sha256] [--json] [NAME|PATTERN ...]\n"
    "                                             print the entries\n"
    "  extract ARCHIVE [-C DIR] [--flat] [--keep-old-files] [--to-stdout]\n"
    "          [NAME|PATTERN ...]                 write entries below DIR\n"
    "  cat ARCHIVE NAME|PATTERN ...               entries' bytes to standard output\n"
    "  create ARCHIVE [-C DIR] PATH ...           make a new archive\n"
    "  add ARCHIVE [-C DIR] PATH ...              add or replace entries\n"
    "  delete ARCHIVE NAME|PATTERN ...            remove entries\n"
    "  check ARCHIVE                              report damaged records\n"
    "  diff ARCHIVE OTHER [--json]                compare two archives\n"
    "  mount ARCHIVE DIR [--foreground]           show the entries as files (Linux)\n"
    "\n"
    "extract, create, add and delete take -v (--verbose); extract, cat, create\n"
    "and add take --exclude PATTERN and -T FILE (--files-from, --null). Short\n"
    "options may be bundled (-vk, -Cdir); long ones shortened while unambiguous.\n"
    "\n"
    "  -h, --help      print this help, or with a verb that verb's help\n"
    "      --version   print the version\n"
    "\n"
    "Results go to standard output, messages to standard error. Exit status:\n"
    "0 all went well, 1 the archive is damaged or something could not be done\n"
    "(diff: the archives differ), 2 the command line is wrong (diff: trouble).\n";

}  // namespace

std::string helpText(Verb verb) {
  // There is no default label, so a compiler that checks switches over enums can warn when a new
  // verb has no text.
  switch (verb) {
    case Verb::kList:
      return kListHelp;
    case Verb::kExtract:
      return kExtractHelp;
    case Verb::kCreate:
      return kCreateHelp;
    case Verb::kAdd:
      return kAddHelp;
    case Verb::kDelete:
      return kDeleteHelp;
    case Verb::kCheck:
      return kCheckHelp;
    case Verb::kCat:
      return kCatHelp;
    case Verb::kDiff:
      return kDiffHelp;
    case Verb::kMount:
      return kMountHelp;
    case Verb::kNone:
      break;
  }
  // Reached for kNone, and also for a value that is none of the enumerators, so the function
  // returns a text in every case.
  return kProgramHelp;
}

std::string versionText() {
  // The std::string has to come first: + cannot join two plain character pointers, but from the
  // string on each piece is appended.
  return std::string("lundrove-pak ") + LUNDROVE_VERSION + "\n";
}

// Ends in a newline, so a caller prints it as it is. For kNone it gives "Try 'lundrove-pak --help'
// for more information."; with a verb whose name is "list", "Try 'lundrove-pak list --help' for
// more information."
std::string tryHelpLine(Verb verb) {
  std::string line = "Try 'lundrove-pak ";
  // Without a verb neither a name nor its space is added, so just one space stands before
  // "--help". The quote opened above is closed in the last piece.
  if (verb != Verb::kNone) {
    line += verbName(verb);
    line += ' ';
  }
  return line + "--help' for more information.\n";
}

}  // namespace lundrove::cli
