#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lundrove::cli {

// One option a command takes.
struct OptionSpec {
  std::string_view longName;   // "keep-old-files", without the dashes
  char shortName = '\0';       // 'k'; '\0' for none
  int id = 0;                  // what the caller knows the option by
  std::string_view valueName;  // "a folder" when it takes a value, "" when not
  [[nodiscard]] bool takesValue() const { return !valueName.empty(); }
};

// An option met on the command line, with its value when it takes one.
struct OptionHit {
  int id = 0;
  std::string value;
};

// The words read: options and operands in the order met, or the first
// thing wrong, after which nothing more is read.
struct OptionWords {
  std::vector<OptionHit> options;
  std::vector<std::string> operands;
  std::string error;  // "unknown option '--x'" and the like; empty when none
};

// Reads words as getopt_long does with its argument permutation, the same
// on every system: options may stand before, between or after operands;
// "--" ends them and "-" is an operand. Short options bundle ("-vk"); one
// that takes a value takes the rest of its word ("-Cdir") or the next word
// ("-C dir"). A long option takes "--name=value" or "--name value", and may
// be shortened to any prefix that names one option only (an exact name wins
// over longer ones it begins). An empty value is refused.
[[nodiscard]] OptionWords readOptionWords(std::span<const std::string> words,
                                          std::span<const OptionSpec> specs);

}  // namespace lundrove::cli
