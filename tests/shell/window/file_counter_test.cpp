/*
 * Checks the four-cell counter in the main window both by the pixels it paints and by the picture
 * handle each cell holds. The fixture starts the program, builds the work screen and grabs it
 * while the cells are still blank, and that grab becomes the reference for blank cells. Each later
 * grab goes through mismatches(), which compares the cells with the glyph table or the reference
 * and returns a text naming the wrong pixels, empty when all agree. One test drives the counter
 * through the shell, the other through a FileCounter made on the shell's own cells and digits.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "display/file_counter.h"
#include "shell/table_lines.h"
#include "shell/work_screen.h"
#include "tests/shell/window/window_test_support.h"

namespace lundrove::shell {
namespace {

// The digit glyphs as they must look: X grey 128, . black; top row first.
constexpr std::array<std::array<const char*, 10>, 10> kGlyphRows{{
    {".XXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX", "XX..XX",
     ".XXXX."},
    {"..XX..", "XXXX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..",
     "..XX.."},
    {".XXXX.", "XX..XX", "XX..XX", "....XX", "...XX.", "..XX..", ".XX...", "XX....", "XX....",
     "XXXXXX"},
    {".XXXX.", "XX..XX", "....XX", "....XX", "..XXX.", "....XX", "....XX", "....XX", "XX..XX",
     ".XXXX."},
    {"....XX", "...XXX", "..XXXX", "..XXXX", ".XX.XX", ".XX.XX", "XX..XX", "XXXXXX", "....XX",
     "....XX"},
    {"XXXXXX", "XX....", "XX....", "XX....", "XXXXX.", "XX..XX", "....XX", "....XX", "XX..XX",
     ".XXXX."},
    {".XXXX.", "XX..XX", "XX....", "XX....", "XXXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX",
     ".XXXX."},
    {"XXXXXX", "....XX", "...XX.", "...XX.", "..XX..", "..XX..", "..XX..", ".XX...", ".XX...",
     ".XX..."},
    {".XXXX.", "XX..XX", "XX..XX", "XX..XX", ".XXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX",
     ".XXXX."},
    {".XXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX", ".XXXXX", "....XX", "....XX", "XX..XX",
     ".XXXX."},
}};

// The cells start 8 pixels apart and a glyph is 6 wide, so two columns lie between neighbours;
// mismatches() does not compare those.
constexpr std::array<int, 4> kCellX{222, 230, 238, 246};
constexpr int kCellY = 337;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kBlack = 0x000000;

struct CountCase {
  int value;
  std::array<int, 4> shown;  // digit per cell, thousands first; -1 blank
};

// In this order on one window: each value also checks what the previous one
// left behind (1000 then 999 empties the thousands cell).
constexpr CountCase kCounts[] = {
    {0, {-1, -1, -1, 0}}, {7, {-1, -1, -1, 7}}, {40, {-1, -1, 4, 0}},
    {105, {-1, 1, 0, 5}}, {1000, {1, 0, 0, 0}}, {999, {-1, 9, 9, 9}},
    {8000, {8, 0, 0, 0}}, {1001, {1, 0, 0, 1}}, {0, {-1, -1, -1, 0}},
};

class FileCounterTest : public StartedProgramTest {
 protected:
  void SetUp() override {
    StartedProgramTest::SetUp();
    // As in the editing state: the work screen must leave the cells visible.
    setBackground(shell, 2);
    createWorkScreen(shell);
    // This grab must come before the first count: a digit already on show would pass for
    // background in the later comparisons.
    background = grabMain();  // the work screen with blank cells
  }

  // Differences between the grab and what the cells must show, with a note.
  std::string mismatches(const platform::qt::ClientPixels& grab,
                         const std::array<int, 4>& shown) const {
    std::string out;
    for (std::size_t cell = 0; cell < 4; ++cell) {
      for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 6; ++column) {
          const int x = kCellX[cell] + column;
          const int y = kCellY + row;
          // The sign is tested first because -1, cast to an unsigned index, would lie far outside
          // the glyph table. A dot must come out black, not as background: a glyph covers its
          // whole 6 by 10 cell.
          const std::uint32_t expected = shown[cell] < 0 ? background.at(x, y)
                                         : kGlyphRows[static_cast<std::size_t>(shown[cell])]
                                                     [static_cast<std::size_t>(row)][column] == 'X'
                                             ? kGrey
                                             : kBlack;
          if (grab.at(x, y) != expected) {
            out += " cell " + std::to_string(cell) + " (" + std::to_string(column) + "," +
                   std::to_string(row) + ")";
          }
        }
      }
    }
    return out;
  }

  platform::qt::ClientPixels background;
};

TEST_F(FileCounterTest, GlyphsDrawOverTheBackgroundWithLeadingCellsBlank) {
  for (const CountCase& c : kCounts) {
    showCount(shell, c.value);
    const auto grab = grabMain();
    EXPECT_EQ(mismatches(grab, c.shown), "") << "count " << c.value;
    for (std::size_t cell = 0; cell < 4; ++cell) {
      // The handle is checked besides the pixels, so a cell that looks right but holds another
      // picture still fails. For 40 the cells must hold nothing, nothing, digits[4] and digits[0].
      const platform::BitmapHandle expected =
          c.shown[cell] < 0 ? platform::BitmapHandle{}
                            : shell.digits[static_cast<std::size_t>(c.shown[cell])];
      EXPECT_EQ(platform->image(shell.counterCells[cell]), expected)
          << "count " << c.value << " cell " << cell;
    }
  }
}

TEST_F(FileCounterTest, BlankCounterReturnsTheCellsToTheBackground) {
  const display::FileCounter counter{*platform, shell.counterCells, shell.digits};
  // 8000 puts a glyph in all four cells, so the blanking has something to remove from each.
  counter.showCount(8000);
  counter.blankCounter();
  EXPECT_EQ(mismatches(grabMain(), {-1, -1, -1, -1}), "");
  for (const platform::WindowHandle cell : shell.counterCells) {
    EXPECT_FALSE(platform->image(cell));
  }
}

}  // namespace
}  // namespace lundrove::shell
