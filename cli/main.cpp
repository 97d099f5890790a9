// lundrove-pak: lists, extracts, creates and changes PAK archives.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/output_buffer.h"
#include "cli/run.h"
#include "cli/terminal_buffer.h"
#include "system/terminal.h"
#include "system/win1252.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cwchar>
#endif

namespace {

using lundrove::system::StandardStream;

// Runs the verb with the standard streams. Standard output goes through a
// buffer that remembers why a write failed; on a terminal, text goes through
// one that hands the terminal whole characters, so that names show right on
// a Windows console of any code page, and the bytes of entries go as they are.
int runWithStandardStreams(const std::vector<std::string>& args) {
  std::ios::sync_with_stdio(false);
  const auto writerTo = [](StandardStream stream) {
    return
        [stream](std::string_view text) { return lundrove::system::writeToTerminal(stream, text); };
  };
  const auto bytesTo = [](StandardStream stream) {
    return [stream](std::string_view bytes) { return lundrove::system::writeBytes(stream, bytes); };
  };
  std::optional<lundrove::cli::TerminalBuffer> outTerminal;
  std::optional<lundrove::cli::TerminalBuffer> errTerminal;
  lundrove::cli::OutputBuffer outBytes(bytesTo(StandardStream::kOutput));
  std::ostream bytesStream(&outBytes);
  std::streambuf* const outFile = std::cout.rdbuf();
  std::streambuf* const errFile = std::cerr.rdbuf();
  const bool outIsTerminal = lundrove::system::isTerminal(StandardStream::kOutput);
  std::cout.rdbuf(outIsTerminal ? static_cast<std::streambuf*>(
                                      &outTerminal.emplace(writerTo(StandardStream::kOutput)))
                                : &outBytes);
  const bool errIsTerminal = lundrove::system::isTerminal(StandardStream::kError);
  if (errIsTerminal) {
    std::cerr.rdbuf(&errTerminal.emplace(writerTo(StandardStream::kError)));
  }
  lundrove::cli::Console console{std::cout, std::cerr, errIsTerminal};
  console.in = &std::cin;
  console.bytes = outIsTerminal ? &bytesStream : nullptr;
  console.outFailure = [&] {
    return outTerminal && outTerminal->failure() != 0 ? outTerminal->failure() : outBytes.failure();
  };
  const int status = lundrove::cli::run(args, console);
  std::cout.rdbuf(outFile);
  std::cerr.rdbuf(errFile);
  return status;
}

}  // namespace

#ifdef _WIN32
// Windows hands the program its words in UTF-16 here: every name arrives
// intact, whatever the system's code page could hold.
int wmain(int argc, wchar_t** argv) {
  // Lines end in "\n" alone, as on the other systems: a file or a pipe gets
  // the same bytes wherever the program ran.
  (void)_setmode(_fileno(stdout), _O_BINARY);
  (void)_setmode(_fileno(stderr), _O_BINARY);
  (void)_setmode(_fileno(stdin), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::u16string word(argv[i], argv[i] + std::wcslen(argv[i]));
    std::optional<std::string> utf8 = lundrove::system::utf16ToUtf8(word);
    if (!utf8) {
      std::cerr << lundrove::cli::kProgramName << ": word " << i
                << " of the command line is not valid Unicode\n";
      return lundrove::cli::kExitUsage;
    }
    args.push_back(std::move(*utf8));
  }
  return runWithStandardStreams(args);
}
#else
int main(int argc, char** argv) {
  return runWithStandardStreams(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
#endif
