// Text for a terminal is handed on in pieces that never cut a character.
#include "cli/terminal_buffer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

namespace lundrove::cli {
namespace {

TEST(WholeCharactersEnd, AnUnfinishedLastCharacterIsHeldBack) {
  const struct {
    const char* text;
    std::size_t end;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"caf\xC3\xA9", 5},
      {"caf\xC3", 3},
      {"\xE2\x82\xAC", 3},
      {"x\xE2\x82", 1},
      {"x\xE2", 1},
      {"\xF0\x9F\x8E\xAE", 4},
      {"\xF0\x9F\x8E", 0},
      {"\x80\x80\x80\x80", 4},  // no lead byte at all: nothing to wait for
      {"a\xFF", 2},             // not a lead byte: goes as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wholeCharactersEnd(c.text), c.end);
  }
}

TEST(TerminalBuffer, PiecesEndOnWholeCharactersAndAFailureFailsTheStream) {
  std::vector<std::string> pieces;
  {
    TerminalBuffer buffer([&](std::string_view piece) {
      pieces.emplace_back(piece);
      return 0;
    });
    std::ostream out(&buffer);
    out << "caf\xC3";
    out.flush();
    out << "\xA9\n" << std::flush;
    out << "\xE2\x82";  // unfinished when the buffer goes: written as it is
  }
  EXPECT_EQ(pieces, (std::vector<std::string>{"caf", "\xC3\xA9\n", "\xE2\x82"}));

  // A long text goes out without a flush, still on whole characters.
  pieces.clear();
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    text += "\xC3\xA9";
  }
  {
    TerminalBuffer buffer([&](std::string_view piece) {
      pieces.emplace_back(piece);
      return 0;
    });
    std::ostream out(&buffer);
    out << text;
    EXPECT_FALSE(pieces.empty());
  }
  std::string joined;
  for (const std::string& piece : pieces) {
    EXPECT_EQ(wholeCharactersEnd(piece), piece.size());
    joined += piece;
  }
  EXPECT_EQ(joined, text);

  TerminalBuffer refusing([](std::string_view) { return EIO; });
  std::ostream out(&refusing);
  out << "lost" << std::flush;
  EXPECT_TRUE(out.fail());
}

}  // namespace
}  // namespace lundrove::cli
