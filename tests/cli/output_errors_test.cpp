// What the program writes to standard output either reaches it or the run
// fails with a message: a full disk is never a silent status, and never a
// document cut short followed by success.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/output_buffer.h"
#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

using engine::compactArchive;
using engine::patternBytes;

// Runs the program with standard output on a buffer whose writes fail with
// `error` once `room` bytes were taken.
RunResult runIntoFullOutput(const std::vector<std::string>& args, std::size_t room, int error) {
  std::string taken;
  OutputBuffer buffer([&](std::string_view bytes) {
    if (taken.size() + bytes.size() > room) {
      return error;
    }
    taken.append(bytes);
    return 0;
  });
  std::ostream out(&buffer);
  std::ostringstream err;
  Console console{out, err, false};
  console.outFailure = [&] { return buffer.failure(); };
  RunResult result;
  result.status = run(args, console);
  result.out = taken;
  result.err = err.str();
  return result;
}

class OutputErrors : public testing::Test {
 protected:
  void SetUp() override {
    writeFile(pak_, compactArchive({{"maps/a.bsp", patternBytes(300000)}, {"b", patternBytes(2)}}));
    writeFile(other_, compactArchive({{"c", patternBytes(3)}}));
  }
  TempFolder root_;
  std::string pak_ = root_.file("a.pak");
  std::string other_ = root_.file("b.pak");
};

TEST_F(OutputErrors, AFullOutputIsAFailureWithItsReason) {
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"list", pak_}, kExitTrouble},
      {{"list", "--json", pak_}, kExitTrouble},
      {{"list", "-l", "--sha256", pak_}, kExitTrouble},
      {{"check", pak_}, kExitTrouble},
      {{"--help"}, kExitTrouble},
      {{"list", "--help"}, kExitTrouble},
      {{"--version"}, kExitTrouble},
      {{"extract", "-O", pak_}, kExitTrouble},
      {{"cat", pak_, "maps"}, kExitTrouble},
      {{"diff", pak_, other_}, kExitUsage},  // 1 says "they differ"
      {{"diff", "--json", pak_, pak_}, kExitUsage},
  };
  for (const std::size_t room : {std::size_t{0}, std::size_t{5}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "") + " room " +
                   std::to_string(room));
      const RunResult r = runIntoFullOutput(c.args, room, ENOSPC);
      EXPECT_EQ(r.status, c.status);
      EXPECT_NE(r.err.find("lundrove-pak: write error on standard output: "), std::string::npos)
          << r.err;
      EXPECT_LE(r.out.size(), room);
    }
  }
}

TEST_F(OutputErrors, AReaderThatLeftStopsTheRunWithoutAWord) {
  const RunResult r = runIntoFullOutput({"extract", "-O", pak_}, 70000, EPIPE);
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_EQ(r.err, "");
}

// The buffer hands a large write on at once, and once failed stays failed.
TEST(OutputBuffer, LargeWritesGoOnWholeAndAFailureSticks) {
  std::vector<std::size_t> writes;
  int answer = 0;
  OutputBuffer buffer([&](std::string_view bytes) {
    writes.push_back(bytes.size());
    return answer;
  });
  std::ostream out(&buffer);
  out << "small";
  out.write(std::string(1 << 20, 'x').data(), 1 << 20);
  EXPECT_EQ(writes, (std::vector<std::size_t>{5, 1u << 20}));
  out << "tail" << std::flush;
  EXPECT_EQ(writes.back(), 4u);
  answer = EIO;
  out << "lost" << std::flush;
  EXPECT_TRUE(out.fail());
  EXPECT_EQ(buffer.failure(), EIO);
  answer = 0;
  out.clear();
  out << "after" << std::flush;
  EXPECT_TRUE(out.fail());
  EXPECT_EQ(writes.size(), 4u);
}

#ifndef _WIN32
// The built program on /dev/full: every output says why it failed.
TEST_F(OutputErrors, TheProgramOnAFullDeviceSaysSo) {
  const std::string program = LUNDROVE_PAK_PROGRAM;
  const std::string err = root_.file("err.txt");
  const struct {
    std::string args;
    int status;
  } cases[] = {
      {"list '" + pak_ + "'", 1},
      {"list --json '" + pak_ + "'", 1},
      {"check '" + pak_ + "'", 1},
      {"--help", 1},
      {"--version", 1},
      {"cat '" + pak_ + "' maps", 1},
      {"diff '" + pak_ + "' '" + other_ + "'", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const int raw =
        std::system(("'" + program + "' " + c.args + " >/dev/full 2>'" + err + "'").c_str());
    EXPECT_EQ(WEXITSTATUS(raw), c.status);
    EXPECT_EQ(readBytes(err),
              textBytes("lundrove-pak: write error on standard output: No space left on device\n"));
  }
  // A pipe whose reader leaves: quiet, as the signal leaves it elsewhere.
  const int raw = std::system(
      ("'" + program + "' cat '" + pak_ + "' maps 2>'" + err + "' | head -c 10 >/dev/null")
          .c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 0);  // head's status
  EXPECT_EQ(readBytes(err), Bytes{});
}
#endif

}  // namespace
}  // namespace lundrove::cli
