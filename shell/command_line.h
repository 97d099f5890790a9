#pragma once

// The words the program reads before it makes any window: --help and
// --version, and the refusal of any other option. Every other first word is
// the archive to open, read by the platform layer.

#include <string>
#include <string_view>

namespace lundrove::shell {

enum class StartWord : unsigned char {
  kRun,            // no option: the window opens
  kHelp,           // --help: the usage on standard output, status 0
  kVersion,        // --version: the version on standard output, status 0
  kUnknownOption,  // any other first word that begins with "-": status 2
};

// What the first word after the program's name asks; later words are never
// read.
[[nodiscard]] StartWord startWord(int argc, const char* const* argv);

[[nodiscard]] std::string usageText();
[[nodiscard]] std::string versionText();
// One line for standard error, naming the word refused.
[[nodiscard]] std::string unknownOptionText(std::string_view word);

// Prints what the word asks for and gives the exit status, or gives -1 when
// the window is to open.
[[nodiscard]] int answerStartWord(int argc, const char* const* argv);

}  // namespace lundrove::shell
