// The command line as getopt_long reads it, the same on every system:
// bundled short options, values in the word or the next one, long options
// shortened while they name one option, "--" and "-".
#include "cli/option_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace lundrove::cli {
namespace {

enum : int { kVerbose = 1, kKeep, kFolder, kKeepDir, kExclude, kExact, kExactLonger };

const OptionSpec kSpecs[] = {
    {"verbose", 'v', kVerbose, ""},           {"keep-old-files", 'k', kKeep, ""},
    {"directory", 'C', kFolder, "a folder"},  {"keep-directory", '\0', kKeepDir, ""},
    {"exclude", '\0', kExclude, "a pattern"}, {"null", '\0', kExact, ""},
    {"nullify", '\0', kExactLonger, ""},
};

// The options read as "id=value" words, then the operands, then the error.
std::string summary(const std::vector<std::string>& words) {
  const OptionWords read = readOptionWords(words, kSpecs);
  std::string text;
  for (const OptionHit& hit : read.options) {
    text += std::to_string(hit.id) + (hit.value.empty() ? "" : "=" + hit.value) + " ";
  }
  text += "|";
  for (const std::string& operand : read.operands) {
    text += " " + operand;
  }
  return read.error.empty() ? text : text + " ! " + read.error;
}

TEST(OptionParser, ReadsWordsAsGetoptLongDoes) {
  const struct {
    std::vector<std::string> words;
    std::string read;
  } cases[] = {
      {{"-v", "a", "-k"}, "1 2 | a"},
      {{"-vk", "a"}, "1 2 | a"},
      {{"-Cdir", "a"}, "3=dir | a"},
      {{"-C", "dir", "a"}, "3=dir | a"},
      {{"-vCdir"}, "1 3=dir |"},
      {{"-vC", "dir"}, "1 3=dir |"},
      {{"-Cv"}, "3=v |"},        // the rest of the word is the value
      {{"-C", "-v"}, "3=-v |"},  // so is the next word, whatever it holds
      {{"--directory=d", "--directory", "e"}, "3=d 3=e |"},
      {{"--dir=d"}, "3=d |"},
      {{"--verb", "--ex", "*.tmp"}, "1 5=*.tmp |"},
      {{"--keep-o"}, "2 |"},
      {{"--null"}, "6 |"},  // an exact name wins over a longer one it begins
      {{"--nullif"}, "7 |"},
      {{"a", "--", "-v", "--x"}, "| a -v --x"},
      {{"-", "a"}, "| - a"},
      {{"--exclude=a=b"}, "5=a=b |"},
      {{"--keep"}, "| ! option '--keep' is ambiguous: '--keep-old-files', '--keep-directory'"},
      {{"--nu"}, "| ! option '--nu' is ambiguous: '--null', '--nullify'"},
      {{"--frob"}, "| ! unknown option '--frob'"},
      {{"--=x"}, "| ! unknown option '--=x'"},
      {{"-vx"}, "1 | ! unknown option '-x'"},
      {{"-C"}, "| ! option '-C' needs a folder"},
      {{"a", "--dir"}, "| a ! option '--directory' needs a folder"},
      {{"--directory="}, "| ! option '--directory' needs a folder"},
      {{"-C", ""}, "| ! option '-C' needs a folder"},
      {{"--verbose=yes"}, "| ! option '--verbose' takes no value"},
      {{"-v", "--frob", "-k"}, "1 | ! unknown option '--frob'"},  // nothing read after
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& w : c.words) {
      line += w + " ";
    }
    SCOPED_TRACE(line);
    EXPECT_EQ(summary(c.words), c.read);
  }
}

// The verbs' own options through the same reader: bundles, abbreviations
// and the options of one verb only.
TEST(OptionParser, TheVerbsTakeBundlesAndAbbreviations) {
  const struct {
    std::vector<std::string> args;
    bool usable;
  } cases[] = {
      {{"extract", "a.pak", "-vk", "-Cdir"}, true},
      {{"extract", "a.pak", "--keep", "--dir", "d", "--to", "--exc=x"}, false},  // -O with -C
      {{"extract", "a.pak", "--keep", "--dir", "d", "--exc=x"}, true},
      {{"extract", "-O", "a.pak", "--verbose"}, false},
      {{"list", "a.pak", "--sha"}, false},  // --sha256 alone
      {{"list", "a.pak", "-l", "--sha"}, true},
      {{"list", "a.pak", "--j", "--sha"}, true},
      {{"list", "a.pak", "-v"}, false},
      {{"delete", "a.pak", "-v", "x"}, true},
      {{"delete", "a.pak", "--exclude", "x", "y"}, false},
      {{"create", "a.pak", "-T", "list"}, true},  // the PATHs may all come from the file
      {{"create", "a.pak", "--null", "x"}, false},
      {{"cat", "a.pak"}, false},
      {{"cat", "a.pak", "x", "-C", "d"}, false},
      {{"diff", "a.pak"}, false},
      {{"diff", "a.pak", "b.pak", "c.pak"}, false},
      {{"diff", "a.pak", "b.pak", "--js"}, true},
      {{"check", "a.pak", "--json"}, false},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& w : c.args) {
      line += w + " ";
    }
    SCOPED_TRACE(line);
    const Parsed parsed = parseCommandLine(c.args);
    EXPECT_EQ(parsed.usageError.empty(), c.usable) << parsed.usageError;
  }
  const Parsed bundled = parseCommandLine({"extract", "-vkCout", "a.pak", "x", "--exclude=y"});
  ASSERT_EQ(bundled.usageError, "");
  EXPECT_TRUE(bundled.invocation.verbose);
  EXPECT_TRUE(bundled.invocation.keepOld);
  EXPECT_EQ(bundled.invocation.folder, "out");
  EXPECT_EQ(bundled.invocation.operands, std::vector<std::string>{"x"});
  EXPECT_EQ(bundled.invocation.excludes, std::vector<std::string>{"y"});
  EXPECT_TRUE(parseCommandLine({"cat", "a.pak", "x"}).invocation.toStdout);
}

}  // namespace
}  // namespace lundrove::cli
