/*
 * Tests the digit helpers, then a fixed-width progress line whose written field is filled from two
 * sources. setTotal writes the total field and puts the total's last three digits into the written
 * field; the 2000th step after that writes only the seven places above them, from the value passed
 * in. Until a refresh those seven places keep what an earlier operation left, so the field can mix
 * two numbers. stepTo has to leave the same buffer, counter and last value as one step per byte,
 * which the random test checks by running both side by side.
 */
#include "display/progress_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lundrove::display {
namespace {

// The full 42-character line with the two 10-character fields filled in.
std::string line(std::string_view written, std::string_view total) {
  // A field of another width would shift everything behind it. These checks point at the badly
  // written expectation itself and let the test go on.
  EXPECT_EQ(written.size(), 10U);
  EXPECT_EQ(total.size(), 10U);
  // The literal is split after the escape because a hex escape takes in every hex digit that
  // follows, and the c of "crits" is one. This part has 15 characters, so the written field starts
  // at index 15; 10 + 7 + 10 more make 42.
  std::string text =
      "Blocks \xE9"
      "crits: ";
  text += written;
  text += "  sur  ";
  text += total;
  return text;
}

// Takes only the entries that count, so whatever the array holds behind them does not matter. The
// number of places is the one splitDigits reports: 10 when 12 were asked for.
std::vector<int> digitsOf(const DecimalDigits& digits) {
  return {digits.digit.begin(), digits.digit.begin() + static_cast<std::ptrdiff_t>(digits.places)};
}

TEST(SplitDigits, GivesEveryPlaceMostSignificantFirst) {
  struct Case {
    std::uint32_t value;
    std::size_t places;
    std::vector<int> expected;
  };
  // Splitting does no blanking: 2000 in 10 places keeps its six leading zeros, and 0 places give
  // an empty list.
  const std::vector<Case> cases = {
      {1000, 4, {1, 0, 0, 0}},
      {2000, 10, {0, 0, 0, 0, 0, 0, 2, 0, 0, 0}},
      {0, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 4, {0, 0, 0, 0}},
      {7, 4, {0, 0, 0, 7}},
      {9999, 4, {9, 9, 9, 9}},
      {12345, 4, {2, 3, 4, 5}},  // places above the kept ones are dropped
      {1000000000, 10, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {4294967295U, 10, {4, 2, 9, 4, 9, 6, 7, 2, 9, 5}},
      {4294967295U, 12, {4, 2, 9, 4, 9, 6, 7, 2, 9, 5}},  // ten places hold every value
      {305, 1, {5}},
      {305, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.places << " places");
    EXPECT_EQ(digitsOf(splitDigits(c.value, c.places)), c.expected);
  }
}

// A place is blank when the value is below 10^power, except that power 0 shows a digit even for 0.
// 10^10 does not fit in 32 bits, yet power 10 has to come out blank for 4294967295 too.
TEST(LeadingBlank, PlaceIsBlankExactlyBelowItsPower) {
  struct Case {
    std::uint32_t value;
    std::size_t power;
    bool blank;
  };
  const std::vector<Case> cases = {
      {0, 0, false},
      {0, 1, true},
      {9, 1, true},
      {10, 1, false},
      {10, 2, true},
      {99, 2, true},
      {100, 2, false},
      {999, 3, true},
      {1000, 3, false},
      {1000, 0, false},
      {999999999, 9, true},
      {1000000000, 9, false},
      {4294967295U, 9, false},
      {4294967295U, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " at 10^" << c.power);
    EXPECT_EQ(placeIsBlank(c.value, c.power), c.blank);
  }
}

// Before the first total the last field has only nine blanks, so the text ends at index 41.
// setTotal fills that index with the units digit, and the text grows to 42 characters.
TEST(ProgressText, StartsWithBlankFieldsAndTwoNuls) {
  const ProgressText progress;
  const std::string_view expected =
      "Blocks \xE9"
      "crits:             sur           ";
  EXPECT_EQ(progress.text(), expected);
  EXPECT_EQ(progress.text().size(), 41U);
  EXPECT_EQ(progress.buffer()[41], '\0');
  EXPECT_EQ(progress.buffer()[42], '\0');
  EXPECT_EQ(progress.stepCounter(), 0);
  EXPECT_EQ(progress.lastValue(), 0U);
}

// The whole total decides whether a zero among the last three digits shows: 1000 gives 000, while
// 0 gives two blanks and a 0. The seven places in front stay blank because no refresh has run yet.
TEST(ProgressText, SetTotalWritesTotalFieldAndLastThreeDigits) {
  struct Case {
    std::uint32_t total;
    std::string_view written;
    std::string_view totalField;
  };
  const std::vector<Case> cases = {
      {12345, "       345", "     12345"},
      {1011, "       011", "      1011"},  // hundreds 0 shown: the total has thousands
      {0, "         0", "         0"},
      {120, "       120", "       120"},
      {5, "         5", "         5"},
      {10, "        10", "        10"},
      {1000, "       000", "      1000"},
      {4294967295U, "       295", "4294967295"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    ProgressText progress;
    progress.setTotal(c.total);
    EXPECT_EQ(progress.text(), line(c.written, c.totalField));
    EXPECT_EQ(progress.text().size(), 42U);
    EXPECT_EQ(progress.buffer()[42], '\0');
  }
}

// Going from ten digits to one needs the nine leading places blanked again, or the old digits
// would stand before the 7. The two steps make the counter and the last value non-zero first, so
// the zeros expected below prove a reset.
TEST(ProgressText, SetTotalReplacesAPreviousTotalAndRestartsCounting) {
  ProgressText progress;
  progress.setTotal(4294967295U);
  EXPECT_FALSE(progress.step(1));
  EXPECT_FALSE(progress.step(2));
  progress.setTotal(7);
  EXPECT_EQ(progress.text(), line("         7", "         7"));
  EXPECT_EQ(progress.stepCounter(), 0);
  EXPECT_EQ(progress.lastValue(), 0U);
}

// Runs operations one after another on one line, each stepping once per byte
// from 1 to its total, as the copies do.
struct Refresh {
  std::size_t operation;
  std::uint32_t value;
  bool operator==(const Refresh&) const = default;
};

// Each refresh is recorded with the index of its operation and the value that caused it, in order.
// Totals have to stay below the largest 32-bit value, since value <= total would otherwise hold
// for ever.
std::vector<Refresh> runPerByte(ProgressText& progress, const std::vector<std::uint32_t>& totals) {
  std::vector<Refresh> refreshes;
  for (std::size_t op = 0; op < totals.size(); ++op) {
    progress.setTotal(totals[op]);
    for (std::uint32_t value = 1; value <= totals[op]; ++value) {
      if (progress.step(value)) {
        refreshes.push_back({op, value});
      }
    }
  }
  return refreshes;
}

TEST(ProgressText, PerByteOperationsRefreshEvery2000StepsAndKeepTheLine) {
  struct Case {
    std::string_view name;
    std::vector<std::uint32_t> totals;
    std::vector<Refresh> refreshes;
    std::string_view written;
    std::string_view totalField;
    std::int32_t counter;
  };
  // With 13345 the last refresh, at 12000, writes 12 and the total supplies 345, so the field ends
  // as 12345. After 2700, setTotal drops the 700 counted steps, so the next refresh comes at 2000
  // and not at 1300. A following total of 1500 is too short to refresh and keeps the 6 of 6000
  // before its 500; a total of 0 keeps it before two blanks and a 0.
  const std::vector<Case> cases = {
      {"ends on a refresh",
       {12000},
       {{0, 2000}, {0, 4000}, {0, 6000}, {0, 8000}, {0, 10000}, {0, 12000}},
       "     12000",
       "     12000",
       0},
      {"thousands equal the total's",
       {12345},
       {{0, 2000}, {0, 4000}, {0, 6000}, {0, 8000}, {0, 10000}, {0, 12000}},
       "     12345",
       "     12345",
       345},
      {"last refresh below the total's thousands",
       {13345},
       {{0, 2000}, {0, 4000}, {0, 6000}, {0, 8000}, {0, 10000}, {0, 12000}},
       "     12345",
       "     13345",
       1345},
      {"total below 2000", {1999}, {}, "       999", "      1999", 1999},
      {"700 steps after a refresh do not shorten the next wait",
       {2700, 5000},
       {{0, 2000}, {1, 2000}, {1, 4000}},
       "      4000",
       "      5000",
       1000},
      {"small total keeps the previous thousands",
       {6500, 1500},
       {{0, 2000}, {0, 4000}, {0, 6000}},
       "      6500",
       "      1500",
       1500},
      {"empty operation after a refresh",
       {6500, 0},
       {{0, 2000}, {0, 4000}, {0, 6000}},
       "      6  0",
       "         0",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressText progress;
    EXPECT_EQ(runPerByte(progress, c.totals), c.refreshes);
    EXPECT_EQ(progress.text(), line(c.written, c.totalField));
    EXPECT_EQ(progress.stepCounter(), c.counter);
  }
}

// A refresh puts the counter back to 0, so 1999 quiet steps come before each one. The line is
// compared after step 1999 as well, because nothing in it may move until the refresh.
TEST(ProgressText, OnlyThe2000thStepSinceSetTotalOrRefreshIsARefresh) {
  ProgressText progress;
  progress.setTotal(12345);
  for (std::uint32_t value = 1; value < 2000; ++value) {
    ASSERT_FALSE(progress.step(value)) << value;
  }
  EXPECT_EQ(progress.text(), line("       345", "     12345"));
  EXPECT_TRUE(progress.step(2000));
  EXPECT_EQ(progress.text(), line("      2345", "     12345"));
  for (std::uint32_t value = 2001; value < 4000; ++value) {
    ASSERT_FALSE(progress.step(value)) << value;
  }
  EXPECT_TRUE(progress.step(4000));
  EXPECT_EQ(progress.text(), line("      4345", "     12345"));
}

// The last refresh of 6500 came at 6000. setTotal(7000) replaces only the last three digits, so
// the field already reads 6000 before the new operation has made a step.
TEST(ProgressText, NextOperationStartsWithThePreviousRefresh) {
  ProgressText progress;
  runPerByte(progress, {6500});
  progress.setTotal(7000);
  EXPECT_EQ(progress.text(), line("      6000", "      7000"));
  EXPECT_EQ(progress.stepCounter(), 0);
}

TEST(ProgressText, RefreshBelowAThousandBlanksTheWholeWrittenPart) {
  // Values passed at a refresh are whatever the caller gives; below 1000 the
  // seven written places are all blank.
  ProgressText progress;
  // Ten-digit numbers fill all seven upper places first, so that the later blanking has something
  // to remove.
  progress.setTotal(4294967295U);
  for (int i = 0; i < 1999; ++i) {
    // Passing one value again and again still counts: step() counts its calls, whatever the value.
    ASSERT_FALSE(progress.step(4294967295U));
  }
  ASSERT_TRUE(progress.step(4294967295U));
  EXPECT_EQ(progress.text(), line("4294967295", "4294967295"));
  progress.setTotal(12);
  for (int i = 0; i < 1999; ++i) {
    ASSERT_FALSE(progress.step(999));
  }
  ASSERT_TRUE(progress.step(999));
  // The 12 comes from the total. The 999 leaves no digit, because a refresh does not touch the
  // last three places.
  EXPECT_EQ(progress.text(), line("        12", "        12"));
}

TEST(ProgressTextStepTo, BlocksActAsTheirPerByteSteps) {
  // What is expected after one stepTo(value). refresh is true if at least one refresh fell inside
  // the block, however many there were.
  struct Block {
    std::uint32_t value;
    bool refresh;
    std::int32_t counter;
    std::uint32_t lastValue;
    std::string_view written;
  };
  struct Case {
    std::string_view name;
    std::uint32_t total;
    std::vector<Block> blocks;
  };
  // The block to 9001 refreshes at 2000, 4000, 6000 and 8000, leaving 1001 steps and the field 8 +
  // 345. The block to 12345 goes on from there, refreshes at 10000 and 12000 and leaves 345. For
  // the whole range, 4294967295 mod 2000 is 1295, so the last refresh is at 4294966000 and the
  // field reads 4294966 + 295.
  const std::vector<Case> cases = {
      {"just short of and then on a refresh",
       12345,
       {{1999, false, 1999, 1999, "       345"}, {2000, true, 0, 2000, "      2345"}}},
      {"one block over several refreshes",
       12345,
       {{9001, true, 1001, 9001, "      8345"}, {12345, true, 345, 12345, "     12345"}}},
      {"values not above the last do nothing",
       5000,
       {{0, false, 0, 0, "       000"},
        {2500, true, 500, 2500, "      2000"},
        {2500, false, 500, 2500, "      2000"},
        {100, false, 500, 2500, "      2000"},
        {2501, false, 501, 2501, "      2000"}}},
      {"single bytes",
       2001,
       {{1, false, 1, 1, "       001"},
        {1999, false, 1999, 1999, "       001"},
        {2000, true, 0, 2000, "      2001"},
        {2001, false, 1, 2001, "      2001"}}},
      {"whole 32-bit range in one block",
       4294967295U,
       {{4294967295U, true, 1295, 4294967295U, "4294966295"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressText progress;
    progress.setTotal(c.total);
    for (const Block& b : c.blocks) {
      SCOPED_TRACE(b.value);
      EXPECT_EQ(progress.stepTo(b.value), b.refresh);
      EXPECT_EQ(progress.stepCounter(), b.counter);
      EXPECT_EQ(progress.lastValue(), b.lastValue);
      EXPECT_EQ(progress.text().substr(15, 10), b.written);
    }
  }
}

// stepTo counts from the last value, not from the counter: 6998 - 5000 gives 1998 steps on top of
// the one already made. The 2000th step then has the value 6999, so a refresh need not fall on a
// multiple of 2000.
TEST(ProgressTextStepTo, FollowsTheValueOfAPlainStep) {
  ProgressText progress;
  progress.setTotal(10000);
  EXPECT_FALSE(progress.step(5000));  // one step, whatever its value
  EXPECT_EQ(progress.lastValue(), 5000U);
  EXPECT_FALSE(progress.stepTo(6998));  // 1998 more steps
  EXPECT_EQ(progress.stepCounter(), 1999);
  EXPECT_TRUE(progress.stepTo(6999));
  EXPECT_EQ(progress.text(), line("      6000", "     10000"));
}

TEST(ProgressTextStepTo, CountingCarriesOverWithoutSetTotal) {
  // Before any total, counting starts from 0 as at start-up.
  ProgressText progress;
  // The refresh at 2000 writes its 2 into the seventh place. The three places behind it and the
  // total field stay blank, as only setTotal fills them.
  EXPECT_TRUE(progress.stepTo(3000));
  EXPECT_EQ(progress.stepCounter(), 1000);
  const std::string_view expected =
      "Blocks \xE9"
      "crits:       2     sur           ";
  EXPECT_EQ(progress.text(), expected);
}

// Drives two lines through the same random operations: the reference with one
// step() per byte, the other with one stepTo() per block.
TEST(ProgressTextStepTo, MatchesPerByteSteppingForRandomBlocks) {
  // A fixed seed makes a failure come back on the next run. This holds per standard library, since
  // the generator's numbers are standardised but the distributions' are not.
  std::mt19937 random(20240611U);
  std::uniform_int_distribution<int> totalKind(0, 3);
  std::uniform_int_distribution<int> blockKind(0, 4);
  ProgressText reference;
  ProgressText bulk;
  for (int operation = 0; operation < 300; ++operation) {
    std::uint32_t total = 0;
    // One kind of total lies around the first refresh at 2000, one ends exactly on a refresh, and
    // the other two values of the draw give any total up to 40000.
    switch (totalKind(random)) {
      case 0:
        total = std::uniform_int_distribution<std::uint32_t>(0, 2500)(random);
        break;
      case 1:
        total = 2000U * std::uniform_int_distribution<std::uint32_t>(1, 10)(random);
        break;
      default:
        total = std::uniform_int_distribution<std::uint32_t>(0, 40000)(random);
        break;
    }
    SCOPED_TRACE(testing::Message() << "operation " << operation << ", total " << total);
    reference.setTotal(total);
    bulk.setTotal(total);
    ASSERT_EQ(bulk.buffer(), reference.buffer());
    std::uint32_t done = 0;
    while (done < total) {
      std::uint32_t size = 0;
      switch (blockKind(random)) {
        case 0:
          size = 1;
          break;
        case 1:
          size = std::uniform_int_distribution<std::uint32_t>(1, 20)(random);
          break;
        case 2:
          size = std::uniform_int_distribution<std::uint32_t>(1, 2500)(random);
          break;
        case 3:
          // At least 4000 bytes cross two refreshes or more, unless the total cuts the block
          // short.
          size = std::uniform_int_distribution<std::uint32_t>(4000, 12000)(random);
          break;
        default:
          size = 0;  // a repeated value: nothing happens
          break;
      }
      const std::uint32_t end = std::min(total, done + size);
      bool referenceRefresh = false;
      for (std::uint32_t value = done + 1; value <= end; ++value) {
        // step() has to stand on the left: with the operands swapped, || would skip the remaining
        // steps once a refresh was seen, and the reference would fall behind.
        referenceRefresh = reference.step(value) || referenceRefresh;
      }
      const bool bulkRefresh = bulk.stepTo(end);
      SCOPED_TRACE(testing::Message() << "block " << done << ".." << end);
      // Fatal checks after each block stop at the first difference, while the trace still names
      // the block that caused it.
      ASSERT_EQ(bulkRefresh, referenceRefresh);
      ASSERT_EQ(bulk.buffer(), reference.buffer());
      ASSERT_EQ(bulk.stepCounter(), reference.stepCounter());
      ASSERT_EQ(bulk.lastValue(), reference.lastValue());
      done = end;
    }
  }
  EXPECT_EQ(bulk.buffer(), reference.buffer());
  EXPECT_EQ(bulk.stepCounter(), reference.stepCounter());
}

}  // namespace
}  // namespace lundrove::display
