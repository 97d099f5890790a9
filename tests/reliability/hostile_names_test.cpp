// Entry names that try to leave the chosen folder, and links at the output
// path, never make an extraction write anywhere but inside that folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "tests/engine/copy_test_support.h"
#include "tests/posix_only.h"

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;

// root/arch.pak (the open archive), root/chosen/ (the output folder) and
// root/outside/victim, which nothing may touch.
class HostileNames : public testing::Test {
 protected:
  // The paths come from the member initializers; here the two folders are made on disk, and victim
  // gets the four bytes that expectOutsideUntouched later compares.
  void SetUp() override {
    fs::create_directory(chosen_);
    fs::create_directory(outside_);
    writeFile(outside_ + "/victim", textBytes("keep"));
  }

  // Writes the archive, keeps its bytes in archive_ and opens it. The position of a file in the
  // list is its row number, which the tests rely on when they match failures to cases. It has to
  // run before expectOutsideUntouched, which expects arch.pak in the root.
  void openWith(const std::vector<StoredFile>& files) {
    archive_ = compactArchive(files);
    writeFile(root_.file("arch.pak"), archive_);
    state_ = emptyState();
    openArchive(*state_, root_.file("arch.pak"));
  }

  // The listings are compared whole, so a file that lands one level up, as "../escape" would,
  // shows as an extra name in the root even if victim is intact. The last check proves that
  // extracting left the source archive byte for byte the same.
  void expectOutsideUntouched() {
    EXPECT_EQ(folderNames(root_.path()),
              (std::vector<std::string>{"arch.pak", "chosen", "outside"}));
    EXPECT_EQ(folderNames(outside_), std::vector<std::string>{"victim"});
    EXPECT_EQ(readBytes(outside_ + "/victim"), textBytes("keep"));
    EXPECT_EQ(readBytes(root_.file("arch.pak")), archive_);
  }

  // Has to stay the first member: chosen_ and outside_ are initialized from it, and members are
  // initialized in the order they are declared.
  TempFolder root_;
  std::string chosen_ = root_.file("chosen");
  std::string outside_ = root_.file("outside");
  Bytes archive_;
  std::unique_ptr<ArchiveState> state_;
};

TEST_F(HostileNames, NamesAreWrittenFlatInsideTheFolderOrRefused) {
  // A case's index is also its row. An empty writtenAs means the row must fail with the kind in
  // refusal; otherwise refusal is not looked at.
  const struct {
    std::string name;
    std::optional<std::string> writtenAs;  // file-system name in the folder
    FailureKind refusal;                   // when not written
  } cases[] = {
      {"../escape", "escape", FailureKind::kNone},
      {"../../../../../../../../tmp/escape2", "escape2", FailureKind::kNone},
      {outside_ + "/victim", "victim", FailureKind::kNone},
      {"..\\..\\outside\\back", "back", FailureKind::kNone},
      {"sub/../../up", "up", FailureKind::kNone},
      {"caf\xE9", "caf\xC3\xA9", FailureKind::kNone},
      {"", std::nullopt, FailureKind::kUnusableTitle},
      {"folder/", std::nullopt, FailureKind::kUnusableTitle},
      {"..", std::nullopt, FailureKind::kUnusableTitle},
      {"a/..", std::nullopt, FailureKind::kUnusableTitle},
      {"a\\.", std::nullopt, FailureKind::kUnusableTitle},
      {"ctl\x01name", std::nullopt, FailureKind::kUnusableTitle},
      {"line\nfeed", std::nullopt, FailureKind::kUnusableTitle},
      {"del\x7F", std::nullopt, FailureKind::kUnusableTitle},
      {"bad\x81", std::nullopt, FailureKind::kNameNotRepresentable},
      // Only the title counts: what the dropped folders hold is no matter.
      {"ctl\x01/kept", "kept", FailureKind::kNone},
      {"bad\x81/fine", "fine", FailureKind::kNone},
      // A title that names a file of the drive C where drives exist.
      {"c:drive", std::nullopt, FailureKind::kUnusableTitle},
  };
  std::vector<StoredFile> files;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // One name is built from the temporary folder's path, whose length the test does not choose,
    // so the limit is checked before the archive is built.
    ASSERT_LE(cases[i].name.size(), kNameSize) << cases[i].name;
    // Size and pattern both follow the index, from 10 bytes for row 0 to 27 for row 17, so data
    // written under another row's name is noticed.
    files.push_back({cases[i].name, patternBytes(10 + i, static_cast<unsigned>(i))});
  }
  openWith(files);

  SilentProgress progress;
  const ExtractionReport report = extractAll(*state_, chosen_, progress);

  // Keyed by row, so the checks do not depend on the order of the report.
  std::map<int, FailureKind> refused;
  for (const Failure& f : report.failures) {
    refused[f.row] = f.kind;
  }
  std::vector<std::string> expectedNames;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto row = static_cast<int>(i);
    if (cases[i].writtenAs) {
      EXPECT_EQ(refused.count(row), 0u);
      EXPECT_EQ(readBytes(chosen_ + "/" + *cases[i].writtenAs), files[i].data);
      expectedNames.push_back(*cases[i].writtenAs);
    } else {
      // Has to hold before the lookup below, since operator[] would insert a default kind for a
      // missing row.
      ASSERT_EQ(refused.count(row), 1u);
      EXPECT_EQ(refused[row], cases[i].refusal);
    }
  }
  std::sort(expectedNames.begin(), expectedNames.end());
  // An exact listing: it also shows that refused rows left no file behind in the folder.
  EXPECT_EQ(folderNames(chosen_), expectedNames);
  expectOutsideUntouched();
}

TEST_F(HostileNames, LinksAtTheOutputAreReplacedOrRefusedNeverWrittenThrough) {
  LUNDROVE_POSIX_ONLY(kNeedsSymlinks);
  const struct {
    const char* label;
    const char* name;
    std::string linkTarget;
    bool refused;  // the row is refused as the open archive
  } cases[] = {
      {"link to a file outside", "tofile", outside_ + "/victim", false},
      {"link to nothing", "dangling", outside_ + "/absent", false},
      {"link to a folder outside", "tofolder", outside_, false},
      {"relative link out of the folder", "relative", "../outside/victim", false},
      {"link to the open archive", "toarchive", root_.file("arch.pak"), true},
  };
  std::vector<StoredFile> files;
  for (const auto& c : cases) {
    files.push_back({c.name, patternBytes(32, 9)});
    // The target need not exist: arch.pak is only written by openWith below. The relative target
    // is resolved from the link's own folder, so "../outside/victim" leads to root/outside/victim.
    fs::create_symlink(c.linkTarget, chosen_ + "/" + c.name);
  }
  openWith(files);

  for (const bool oneByOne : {false, true}) {
    SCOPED_TRACE(oneByOne ? "extract one" : "extract all");
    for (const auto& c : cases) {
      // Removes the link itself, not what it points at. In the second pass most of these paths
      // hold the regular files of the first, and create_symlink fails on a path that exists.
      fs::remove(chosen_ + "/" + c.name);
      fs::create_symlink(c.linkTarget, chosen_ + "/" + c.name);
    }
    SilentProgress progress;
    std::vector<Failure> failures;
    if (oneByOne) {
      for (std::size_t i = 0; i < std::size(cases); ++i) {
        ExtractionReport one =
            extractRow(*state_, static_cast<int>(i), chosen_ + "/" + cases[i].name, progress);
        // Gathers the single reports into one list, so the same checks serve both ways of
        // extracting.
        failures.insert(failures.end(), one.failures.begin(), one.failures.end());
      }
    } else {
      failures = extractAll(*state_, chosen_, progress).failures;
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].label);
      const std::string path = chosen_ + "/" + cases[i].name;
      const auto row = static_cast<int>(i);
      const bool reported = std::any_of(failures.begin(), failures.end(), [&](const Failure& f) {
        return f.row == row && f.kind == FailureKind::kOutputIsSource;
      });
      EXPECT_EQ(reported, cases[i].refused);
      if (cases[i].refused) {
        EXPECT_TRUE(fs::is_symlink(path));
      } else {
        // Checked besides the content because readBytes follows links: data written through a link
        // would read back just the same.
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(readBytes(path), files[i].data);
      }
    }
    // Only the link to the open archive is refused, so a failure of another row or kind shows up
    // here.
    EXPECT_EQ(failures.size(), 1u);
    expectOutsideUntouched();
  }
}

// A folder standing at the output path is neither entered nor removed.
TEST_F(HostileNames, AFolderAtTheOutputPathIsLeftAloneAndReported) {
  fs::create_directory(chosen_ + "/taken");
  writeFile(chosen_ + "/taken/inner", textBytes("inner"));
  openWith({{"taken", patternBytes(5)}, {"free", patternBytes(6)}});
  SilentProgress progress;
  const ExtractionReport report = extractAll(*state_, chosen_, progress);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].row, 0);
  EXPECT_EQ(readBytes(chosen_ + "/taken/inner"), textBytes("inner"));
  // Row 1 is still written after row 0 failed: one failure does not end the extraction.
  EXPECT_EQ(readBytes(chosen_ + "/free"), patternBytes(6));
  EXPECT_EQ(folderNames(chosen_), (std::vector<std::string>{"free", "taken"}));
  EXPECT_EQ(folderNames(chosen_ + "/taken"), std::vector<std::string>{"inner"});
}

}  // namespace
}  // namespace lundrove::engine
