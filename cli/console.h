#pragma once

#include <ostream>

namespace lundrove::cli {

// Where the program speaks: results on `out`, messages on `err`.
// `errIsTerminal` says whether a progress line may be drawn on `err`.
struct Console {
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;
};

// The name every message starts with.
inline constexpr const char* kProgramName = "lundrove-pak";

}  // namespace lundrove::cli
