// The verbs that read entries' bytes (list --sha256, cat, extract -O and -v,
// diff) on damaged archives: a clear message, a failing status, nothing
// written but their output, and nothing read from outside the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;
using engine::append;
using engine::compactArchive;
using engine::folderNames;
using engine::headerBytes;
using engine::patternBytes;
using engine::recordBytes;

// Archives damaged each in its own way, all beginning with "PACK".
std::vector<std::pair<const char*, Bytes>> damagedArchives() {
  std::vector<std::pair<const char*, Bytes>> archives;
  const std::int32_t data = 12 + 2 * 64;
  Bytes past = headerBytes(12, 2 * 64);
  append(past, recordBytes("ok", data, 2));
  append(past, recordBytes("past", data, 1000));
  append(past, textBytes("ok"));
  archives.emplace_back("data past the end", past);
  Bytes negative = headerBytes(12, 2 * 64);
  append(negative, recordBytes("ok", data, 2));
  append(negative, recordBytes("negative", -100, 50));
  append(negative, textBytes("ok"));
  archives.emplace_back("a negative position", negative);
  Bytes huge = headerBytes(12, 2 * 64);
  append(huge, recordBytes("ok", data, 2));
  append(huge, recordBytes("huge", 0x7FFFFFF0, 0x7FFFFFF0));
  append(huge, textBytes("ok"));
  archives.emplace_back("a size near 2 GiB", huge);
  Bytes cut = headerBytes(12, 50 * 64);
  append(cut, recordBytes("ok", 12, 2));
  archives.emplace_back("a directory the file lacks", cut);
  Bytes farDirectory = headerBytes(1 << 30, 64);
  archives.emplace_back("a directory past the end", farDirectory);
  return archives;
}

TEST(DamagedInputs, EveryVerbReportsAndWritesNothingElse) {
  for (const auto& [what, bytes] : damagedArchives()) {
    SCOPED_TRACE(what);
    TempFolder root;
    const std::string bad = root.file("bad.pak");
    const std::string good = root.file("good.pak");
    const std::string out = root.file("out");
    writeFile(bad, bytes);
    writeFile(good, compactArchive({{"ok", textBytes("ok")}}));
    fs::create_directory(fsPath(out));
    const struct {
      std::vector<std::string> args;
      int status;
    } runs[] = {
        {{"list", "-l", "--sha256", bad}, kExitTrouble},
        {{"list", "--json", "--sha256", bad}, kExitTrouble},
        {{"extract", "-O", bad}, kExitTrouble},
        {{"extract", "-v", bad, "-C", out}, kExitTrouble},
        {{"cat", bad, "*"}, kExitTrouble},
        {{"diff", good, bad}, 2},
        {{"diff", bad, bad}, 2},
    };
    for (const auto& r : runs) {
      SCOPED_TRACE(r.args[0] + " " + r.args[1]);
      const RunResult result = runPak(r.args);
      EXPECT_EQ(result.status, r.status) << result.out;
      EXPECT_EQ(result.err.rfind("lundrove-pak: ", 0), 0u) << result.err;
      // What reaches standard output comes from inside the file.
      EXPECT_EQ(result.out.find(std::string(16, '\0')), std::string::npos);
    }
    EXPECT_EQ(folderNames(root.path()), (std::vector<std::string>{"bad.pak", "good.pak", "out"}));
    EXPECT_EQ(readBytes(bad), bytes);
  }
}

// list --sha256 marks an entry it cannot read, and still hashes the rest.
TEST(DamagedInputs, ListShowsWhichChecksumsAreMissing) {
  TempFolder root;
  const std::string bad = root.file("bad.pak");
  writeFile(bad, damagedArchives().front().second);
  const RunResult r = runPak({"list", "-l", "--sha256", bad});
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_EQ(r.out,
            "   2  140  2689367b205c16ce32ed4200942b8b8b1e262dfc70d9bc9fbc77c49699a4f1df  ok\n"
            "1000  140  -" +
                std::string(63, ' ') + "  past\n");
}

}  // namespace
}  // namespace lundrove::cli
