// --help says what the manual page says: the same verbs, the same options
// for each, the same synopsis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/help_text.h"
#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

// Every `from` in `text` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The manual page as plain text: fonts dropped, "\-" and "\e" as typed.
std::string manText() {
  std::ifstream in(LUNDROVE_MAN_PAGE);
  std::string roff{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP"}) {
    roff = replaced(roff, font, "");
  }
  return replaced(replaced(roff, "\\-", "-"), "\\e", "\\");
}

// The part of the page from ".SS <verb>" to the next heading.
std::string section(const std::string& man, const std::string& verb) {
  const std::size_t start = man.find(".SS " + verb + "\n");
  if (start == std::string::npos) {
    return {};
  }
  const std::size_t end = man.find("\n.S", start + 1);
  return man.substr(start, end - start);
}

// The options named in a text: "-x" or "--word-word" after a space, a
// comma, a bracket or a line start.
std::set<std::string> options(const std::string& text) {
  std::set<std::string> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts = text[i] == '-' && (i == 0 || std::string_view(" \n,[").find(text[i - 1]) !=
                                                         std::string_view::npos);
    if (!starts) {
      continue;
    }
    std::size_t end = i + 1;
    if (end < text.size() && text[end] == '-') {
      ++end;
    }
    const std::size_t wordStart = end;
    while (end < text.size() &&
           (std::isalpha(static_cast<unsigned char>(text[end])) != 0 ||
            (end > wordStart &&
             (text[end] == '-' || std::isdigit(static_cast<unsigned char>(text[end])) != 0)))) {
      ++end;
    }
    const std::size_t letters = end - wordStart;
    const bool shortOption = wordStart == i + 1 && letters == 1;
    const bool longOption = wordStart == i + 2 && letters > 1;
    if (shortOption || longOption) {
      found.insert(text.substr(i, end - i));
    }
    i = end;
  }
  return found;
}

// The options the parser gives `verb`, short and long forms.
std::set<std::string> parserOptions(Verb verb) {
  std::set<std::string> found;
  for (const OptionSpec& spec : optionsOf(verb)) {
    found.insert("--" + std::string(spec.longName));
    if (spec.shortName != '\0') {
      found.insert(std::string("-") + spec.shortName);
    }
  }
  return found;
}

TEST(Help, EachVerbHasTheOptionsOfItsManualSection) {
  const std::string man = manText();
  EXPECT_EQ(options(helpText(Verb::kExtract)),
            (std::set<std::string>{"-C", "--directory", "--flat", "-k", "--keep-old-files", "-O",
                                   "--to-stdout", "-v", "--verbose", "--exclude", "-T",
                                   "--files-from", "--null", "-q", "--quiet", "-h", "--help"}));
  for (const Verb verb : allVerbs()) {
    const std::string name = verbName(verb);
    SCOPED_TRACE(name);
    const std::string text = section(man, name);
    ASSERT_FALSE(text.empty());
    std::set<std::string> manOptions = options(text);
    manOptions.insert({"-h", "--help"});  // the OPTIONS section, for every verb
    EXPECT_EQ(options(helpText(verb)), manOptions);
    // The help lists exactly the options the verb takes.
    EXPECT_EQ(options(helpText(verb)), parserOptions(verb));
  }
}

// One line of the page as man sets it: the arguments of the alternating
// font macros (.RB, .IR, ...) run together, those of .B and .I apart.
std::string setLine(const std::string& line) {
  if (line.empty() || line[0] != '.') {
    return line;
  }
  const std::string macro = line.substr(1, line.find(' ') - 1);
  std::vector<std::string> words;
  std::string rest = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
  for (std::size_t i = 0; i < rest.size();) {
    if (rest[i] == ' ') {
      ++i;
    } else if (rest[i] == '"') {
      const std::size_t close = rest.find('"', i + 1);
      words.push_back(rest.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      const std::size_t end = std::min(rest.find(' ', i), rest.size());
      words.push_back(rest.substr(i, end - i));
      i = end;
    }
  }
  const bool alternating = macro.size() == 2 && macro != "SH" && macro != "SS" && macro != "TH";
  std::string set;
  for (const std::string& w : words) {
    set += (set.empty() || alternating ? "" : " ") + w;
  }
  return set;
}

TEST(Help, SynopsisLinesAreTheUsageLines) {
  const std::string man = manText();
  const std::size_t start = man.find(".SH SYNOPSIS\n") + 13;
  const std::size_t end = man.find(".SH DESCRIPTION");
  std::istringstream lines(man.substr(start, end - start));
  std::vector<std::string> synopsis(1);
  for (std::string line; std::getline(lines, line);) {
    if (line == ".br") {
      synopsis.emplace_back();
    } else {
      synopsis.back() += (synopsis.back().empty() ? "" : " ") + setLine(line);
    }
  }
  for (const Verb verb : allVerbs()) {
    // The usage: the help's first line and the indented lines that go on
    // with it.
    const std::string help = helpText(verb);
    std::string usage = help.substr(std::string("Usage: ").size());
    std::size_t usageEnd = usage.find('\n');
    while (usage.compare(usageEnd + 1, 10, "          ") == 0) {
      usageEnd = usage.find('\n', usageEnd + 1);
    }
    usage = usage.substr(0, usageEnd);
    while (usage.find("  ") != std::string::npos || usage.find('\n') != std::string::npos) {
      usage = replaced(replaced(usage, "\n", " "), "  ", " ");
    }
    SCOPED_TRACE(usage);
    EXPECT_NE(std::find(synopsis.begin(), synopsis.end(), usage), synopsis.end());
  }
}

TEST(Help, TheProgramHelpNamesEveryVerb) {
  const RunResult r = runPak({"--help"});
  EXPECT_EQ(r.status, kExitOk);
  for (const Verb verb : allVerbs()) {
    EXPECT_NE(r.out.find(std::string("  ") + verbName(verb) + " ARCHIVE"), std::string::npos)
        << verbName(verb);
  }
  EXPECT_EQ(runPak({"--version"}).out, "lundrove-pak 1.0\n");
}

}  // namespace
}  // namespace lundrove::cli
