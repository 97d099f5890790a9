// Options and operands of a command line, as getopt_long reads them.
#include "cli/option_parser.h"

namespace lundrove::cli {
namespace {

// Sorts command-line words into options and operands, and stops at the first error. readAll takes
// the words in turn and passes those that start with a dash to readLong or readShort; these look
// up the spec and end in take, which records the option. All of them share next, so an option that
// needs a value can use up the following word before readAll sees it. A false return means that
// result.error is set, and it has to be passed up at once.
struct Reader {
  std::span<const std::string> words;
  std::span<const OptionSpec> specs;
  std::size_t next = 0;  // the word after the one being read
  OptionWords result;

  bool fail(std::string message) {
    result.error = std::move(message);
    return false;
  }

  // Records `spec` with `value`, or refuses an empty one.
  bool take(const OptionSpec& spec, std::string value, std::string_view typed) {
    // Both "--name=" and an empty following word end up here, so one check covers every way of
    // giving a value.
    if (spec.takesValue() && value.empty()) {
      return fail("option '" + std::string(typed) + "' needs " + std::string(spec.valueName));
    }
    result.options.push_back({spec.id, std::move(value)});
    return true;
  }

  // The value of an option that takes one and was not given it in its own
  // word: the next word, whatever it holds (as getopt_long does).
  bool takeNextWord(const OptionSpec& spec, std::string_view typed) {
    if (next >= words.size()) {
      return fail("option '" + std::string(typed) + "' needs " + std::string(spec.valueName));
    }
    return take(spec, words[next++], typed);
  }

  // "--name", "--name=value" or a prefix of a name.
  bool readLong(std::string_view word) {
    const std::string_view body = word.substr(2);
    // Only the first "=" divides, so a value may hold more of them. Without one, equals is npos
    // and name is the whole body.
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    if (name.empty()) {
      return fail("unknown option '" + std::string(word) + "'");
    }
    const OptionSpec* found = nullptr;
    std::string candidates;
    bool ambiguous = false;
    for (const OptionSpec& spec : specs) {
      if (spec.longName.empty() || !spec.longName.starts_with(name)) {
        continue;
      }
      if (spec.longName == name) {
        // An exact name settles it, even if earlier specs had already made the prefix ambiguous.
        // With "keep" and "keep-old" both known, "--keep" means the first.
        found = &spec;
        ambiguous = false;
        break;
      }
      candidates += candidates.empty() ? "'--" : ", '--";
      candidates += std::string(spec.longName) + "'";
      // Two long names with the same id are spellings of one option, so a prefix that fits both is
      // not ambiguous.
      ambiguous = ambiguous || (found != nullptr && found->id != spec.id);
      found = found == nullptr ? &spec : found;
    }
    const std::string typed = "--" + std::string(name);
    if (found == nullptr) {
      return fail("unknown option '" + typed + "'");
    }
    if (ambiguous) {
      return fail("option '" + typed + "' is ambiguous: " + candidates);
    }
    // From here on messages use the full name, even if only a prefix was typed.
    const std::string full = "--" + std::string(found->longName);
    if (equals != std::string_view::npos) {
      if (!found->takesValue()) {
        return fail("option '" + full + "' takes no value");
      }
      return take(*found, std::string(body.substr(equals + 1)), full);
    }
    return found->takesValue() ? takeNextWord(*found, full) : take(*found, {}, full);
  }

  // "-v", "-vk", "-Cdir", "-vC dir".
  bool readShort(std::string_view word) {
    for (std::size_t at = 1; at < word.size(); ++at) {
      const OptionSpec* found = nullptr;
      for (const OptionSpec& spec : specs) {
        if (spec.shortName != '\0' && spec.shortName == word[at]) {
          found = &spec;
          break;
        }
      }
      const std::string typed = "-" + std::string(1, word[at]);
      if (found == nullptr) {
        return fail("unknown option '" + typed + "'");
      }
      if (found->takesValue()) {
        // A value ends the bundle: in "-vCdir", v is recorded and C takes "dir". The rest is taken
        // as it stands, so "-C=dir" gives the value "=dir".
        return at + 1 < word.size() ? take(*found, std::string(word.substr(at + 1)), typed)
                                    : takeNextWord(*found, typed);
      }
      if (!take(*found, {}, typed)) {
        return false;
      }
    }
    return true;
  }

  void readAll() {
    bool optionsEnded = false;
    while (next < words.size()) {
      // next moves on before the word is read, so that takeNextWord finds the one after it. Even a
      // "--" taken as a value there does not end the options.
      const std::string& word = words[next++];
      if (optionsEnded || word == "-" || !word.starts_with("-")) {
        result.operands.push_back(word);
      } else if (word == "--") {
        optionsEnded = true;
      } else if (!(word.starts_with("--") ? readLong(word) : readShort(word))) {
        return;
      }
    }
  }
};

}  // namespace

OptionWords readOptionWords(std::span<const std::string> words, std::span<const OptionSpec> specs) {
  Reader reader{words, specs, 0, {}};
  reader.readAll();
  // A member of a local object is not moved on return by itself; without std::move the lists would
  // be copied.
  return std::move(reader.result);
}

}  // namespace lundrove::cli
