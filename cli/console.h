#pragma once

#include <functional>
#include <istream>
#include <ostream>

namespace lundrove::cli {

// Where the program speaks: results on `out`, messages on `err`.
// `errIsTerminal` says whether a progress line may be drawn on `err`.
struct Console {
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;
  // Standard input, for names read from "-"; none: nothing to read.
  std::istream* in = nullptr;
  // Where the bytes of entries go: standard output as it is, not through a
  // terminal's text conversion. None: `out`.
  std::ostream* bytes = nullptr;
  // The errno value of the write to standard output that failed, when known.
  std::function<int()> outFailure = {};

  [[nodiscard]] std::ostream& bytesOut() { return bytes != nullptr ? *bytes : out; }
};

// The name every message starts with.
inline constexpr const char* kProgramName = "lundrove-pak";

}  // namespace lundrove::cli
