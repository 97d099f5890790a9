// One verdict on a damaged archive: what check finds is what every other
// verb reports or refuses, always on standard error with status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/archive_session.h"
#include "engine/archive_reader.h"
#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;
using engine::append;
using engine::headerBytes;
using engine::recordBytes;

// A header, one record and its five data bytes, the directory `dirLength`
// bytes long at `dirOffset`; `cut` bytes are left.
Bytes archiveOf(std::string_view name, std::int32_t dirOffset, std::int32_t dirLength,
                std::size_t cut = 0) {
  Bytes bytes = headerBytes(dirOffset, dirLength);
  append(bytes, textBytes("hello"));
  append(bytes, recordBytes(name, 12, 5));
  if (dirLength > 64) {
    bytes.resize(bytes.size() + static_cast<std::size_t>(dirLength - 64));
  }
  if (cut > 0) {
    bytes.resize(cut);
  }
  return bytes;
}

struct DamageCase {
  const char* label;
  Bytes bytes;
  const char* inCheck;  // what check says
  bool damaged;         // the archive is damaged: edits refuse it
};

std::vector<DamageCase> damageCases() {
  return {
      {"a header cut after PACK", textBytes("PACK"), "fewer than the header's 12", true},
      {"a header cut after 7 bytes", archiveOf("a.txt", 17, 64, 7), "fewer than the header's 12",
       true},
      {"a directory of 70 bytes", archiveOf("a.txt", 17, 70), "not a multiple of 64", true},
      {"a directory past the end", archiveOf("a.txt", 1000, 64), "holds only 0", true},
      {"a directory overlapping the header", archiveOf("a.txt", 4, 64, 76),
       "inside the 12-byte header", true},
      {"an empty name", archiveOf("", 17, 64), "no file to extract", false},
      {"a folder's name", archiveOf("dir/", 17, 64), "no file to extract", false},
      {"a dot", archiveOf(".", 17, 64), "no file to extract", false},
  };
}

TEST(DamageVerdict, EveryVerbReportsWhatCheckFinds) {
  TempFolder root;
  writeFile(root.file("new.txt"), textBytes("new"));
  for (const DamageCase& c : damageCases()) {
    SCOPED_TRACE(c.label);
    const std::string pak = root.file("d.pak");
    writeFile(pak, c.bytes);
    const RunResult checked = runPak({"check", pak});
    EXPECT_EQ(checked.status, kExitTrouble);
    EXPECT_NE(checked.out.find(c.inCheck), std::string::npos) << checked.out;
    EXPECT_EQ(checked.out.find("no problem found"), std::string::npos);

    fs::remove_all(fsPath(root.file("out")));
    fs::create_directory(fsPath(root.file("out")));
    const RunResult extracted = runPak({"extract", pak, "-C", root.file("out")});
    EXPECT_EQ(extracted.status, kExitTrouble);
    EXPECT_NE(extracted.err.find(c.damaged ? "d.pak: damaged: " : "not written"), std::string::npos)
        << extracted.err;
    if (!c.damaged) {
      continue;  // its bytes are all there: listed and edited as any other
    }
    const RunResult list = runPak({"list", pak});
    EXPECT_EQ(list.status, kExitTrouble);
    EXPECT_NE(list.err.find("d.pak: damaged: "), std::string::npos) << list.err;
    for (const std::vector<std::string>& edit :
         {std::vector<std::string>{"add", pak, "-C", root.path(), "new.txt"},
          std::vector<std::string>{"delete", pak, "a.txt"}}) {
      const RunResult r = runPak(edit);
      EXPECT_EQ(r.status, kExitTrouble) << edit[0];
      EXPECT_NE(r.err.find("d.pak: damaged: "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("d.pak unchanged"), std::string::npos) << r.err;
      EXPECT_EQ(readBytes(pak), c.bytes) << edit[0];
    }
  }
}

// A directory that announces far more records than the file holds: the
// extraction writes the records that are there and names the others once,
// without a row (or a line) for each one the header claims.
TEST(DamageVerdict, RecordsAHeaderOnlyAnnouncesGiveNoRows) {
  TempFolder root;
  Bytes bytes = headerBytes(17, 2'000'000 * 64);
  append(bytes, textBytes("hello"));
  append(bytes, recordBytes("a.txt", 12, 5));
  writeFile(root.file("d.pak"), bytes);
  fs::create_directory(fsPath(root.file("out")));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"extract", root.file("d.pak"), "-C", root.file("out")},
        std::vector<std::string>{"extract", root.file("d.pak"), "-O", "a.txt"}}) {
    const RunResult r = runPak(args);
    EXPECT_EQ(r.status, kExitTrouble);
    EXPECT_NE(r.err.find("d.pak: damaged: "), std::string::npos) << r.err;
    EXPECT_LT(std::count(r.err.begin(), r.err.end(), '\n'), 5) << r.err.substr(0, 500);
  }
  EXPECT_EQ(readBytes(root.file("out/a.txt")), textBytes("hello"));
}

// The window reads the same archives as before: a cut header opens empty,
// a directory of 70 bytes gives one row.
TEST(DamageVerdict, TheWindowStillOpensWhatTheFileHolds) {
  TempFolder root;
  const struct {
    const char* label;
    Bytes bytes;
    int rows;
  } cases[] = {
      {"a header cut after PACK", textBytes("PACK"), 0},
      {"a directory of 70 bytes", archiveOf("a.txt", 17, 70), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    writeFile(root.file("w.pak"), c.bytes);
    auto state = engine::emptyState();
    ASSERT_TRUE(engine::checkArchive(*state, root.file("w.pak")).ok());
    ASSERT_TRUE(engine::loadDirectory(*state).status.ok());
    EXPECT_EQ(state->table().rowCount(), c.rows);
  }
}

}  // namespace
}  // namespace lundrove::cli
