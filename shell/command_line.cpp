// The options of the program's command line. Texts are UTF-8: they go to a
// terminal, not to a window.
#include "shell/command_line.h"

#include <cstdio>

#ifndef LUNDROVE_VERSION
// Used only when the build defines no version of its own; a definition given there must also
// expand to a string, since versionText appends it to a std::string.
#define LUNDROVE_VERSION "1.0"
#endif

namespace lundrove::shell {

StartWord startWord(int argc, const char* const* argv) {
  // A std::string_view must not be built from a null pointer, so a missing first word is settled
  // here and means run.
  if (argc < 2 || argv[1] == nullptr) {
    return StartWord::kRun;
  }
  const std::string_view first = argv[1];
  if (first == "--help") {
    return StartWord::kHelp;
  }
  if (first == "--version") {
    return StartWord::kVersion;
  }
  // A lone "-" is refused as well, while "./-nom" and an empty word do not begin with "-" and so
  // run.
  return first.starts_with('-') ? StartWord::kUnknownOption : StartWord::kRun;
}

std::string usageText() {
  // The literals are cut after some escapes because a hex escape takes in every hex digit that
  // follows: unsplit, "\x89" would swallow the "d" of "diteur".
  return "Usage : lundrove [FICHIER.pak]\n"
         "\xC3\x89"
         "diteur et extracteur de fichiers PAK.\n"
         "FICHIER.pak est ouvert une fois la fen\xC3\xAAtre affich\xC3\xA9"
         "e ; un nom qui\n"
         "commence par \xC2\xAB - \xC2\xBB s'\xC3\xA9"
         "crit ./-nom.\n"
         "\n"
         "  --help     affiche cette aide\n"
         "  --version  affiche la version\n";
}

std::string versionText() {
  return std::string("lundrove ") + LUNDROVE_VERSION + "\n";
}

std::string unknownOptionText(std::string_view word) {
  return "lundrove: option inconnue \xC2\xAB " + std::string(word) +
         " \xC2\xBB ; usage : lundrove [--help | --version | FICHIER.pak]\n";
}

int answerStartWord(int argc, const char* const* argv) {
  switch (startWord(argc, argv)) {
    case StartWord::kRun:
      return -1;
    case StartWord::kHelp:
      std::fputs(usageText().c_str(), stdout);
      // Buffered text may reach standard output only at this flush, so a failure here turns the
      // status into 1.
      return std::fflush(stdout) == 0 ? 0 : 1;
    case StartWord::kVersion:
      std::fputs(versionText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case StartWord::kUnknownOption:
      std::fputs(unknownOptionText(argv[1]).c_str(), stderr);
      return 2;
  }
  return -1;
}

}  // namespace lundrove::shell
