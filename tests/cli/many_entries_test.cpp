// Archives of more entries than the window lists: every verb works on them,
// as on any archive the format allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"
#include "tests/engine/entry_reader.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;
using engine::compactArchive;
using engine::patternBytes;
using engine::readEntries;
using engine::StoredFile;

// "d03/e00412": spread over folders, as a game's archive is.
std::string padded(int value, std::size_t width) {
  // Pads with zeros on the left: 412 at width 5 gives "00412". The min() keeps the subtraction
  // from wrapping below zero when the number is wider than asked, and such a number is returned
  // uncut.
  const std::string digits = std::to_string(value);
  return std::string(width - std::min(width, digits.size()), '0') + digits;
}

// A thousand entries share a folder: 5003 gives "d05/e05003". The number appears whole in the
// name, so no two entries have the same one.
std::string entryName(int i) {
  return "d" + padded(i / 1000, 2) + "/e" + padded(i, 5);
}

std::vector<StoredFile> entries(int count) {
  std::vector<StoredFile> files;
  files.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Sizes run from 0 to 6 bytes, so every seventh entry is empty and the archive stays small
    // despite its many records.
    files.push_back(
        {entryName(i), patternBytes(static_cast<std::size_t>(i % 7), static_cast<unsigned>(i))});
  }
  return files;
}

std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ManyEntries : public testing::Test {
 protected:
  // Numbers 0 to 8000, which puts a single entry in the last folder, "d08/e08000".
  static constexpr int kEntries = 8001;
  void SetUp() override {
    files_ = entries(kEntries);
    writeFile(pak_, compactArchive(files_));
  }
  TempFolder root_;
  std::string pak_ = root_.file("big.pak");
  std::vector<StoredFile> files_;
};

TEST_F(ManyEntries, ListAndCheckReadEveryEntry) {
  const RunResult list = runPak({"list", pak_});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(lineCount(list.out), static_cast<std::size_t>(kEntries));
  const RunResult check = runPak({"check", pak_});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST_F(ManyEntries, ExtractWritesEveryEntry) {
  const std::string out = root_.file("out");
  fs::create_directory(fsPath(out));
  const RunResult extract = runPak({"extract", "--quiet", pak_, "-C", out});
  ASSERT_EQ(extract.status, 0) << extract.err;
  const auto tree = treeContents(out);
  ASSERT_EQ(tree.size(), static_cast<std::size_t>(kEntries));
  // The count above covers the whole tree; the bytes are compared for the first, a middle and the
  // last entry. Their sizes are 0, 3 and 6 bytes.
  for (const int i : {0, 4000, kEntries - 1}) {
    const StoredFile& f = files_[static_cast<std::size_t>(i)];
    EXPECT_EQ(tree.at(f.name), f.data) << f.name;
  }
}

// The names and bytes of `files`, as readEntries() gives them.
std::vector<std::pair<std::string, Bytes>> entriesOf(const std::vector<StoredFile>& files) {
  // Keeps the order of the files, so comparing the result with readEntries() checks the order of
  // the records as well as their content.
  std::vector<std::pair<std::string, Bytes>> entries;
  for (const StoredFile& f : files) {
    entries.emplace_back(f.name, f.data);
  }
  return entries;
}

// Adding to, replacing in and deleting from an archive past 8000 entries.
TEST_F(ManyEntries, AddReplaceAndDeleteKeepEveryOtherEntry) {
  const std::string tree = root_.file("tree");
  // One name is new and the other is already in the archive, where entry 3 has 3 bytes and gets 9,
  // so a single add both appends and replaces.
  writeTree(tree, {{"new.bin", patternBytes(5, 1)}, {entryName(3), patternBytes(9, 2)}});
  const RunResult add = runPak({"add", "--quiet", pak_, "-C", tree, "."});
  ASSERT_EQ(add.status, 0) << add.err;
  std::vector<StoredFile> expected = files_;
  // Index and entry number still agree here, as nothing has been removed yet. The replaced entry
  // is expected at the end with the new one, not in its old place.
  expected.erase(expected.begin() + 3);
  expected.push_back({entryName(3), patternBytes(9, 2)});
  expected.push_back({"new.bin", patternBytes(5, 1)});
  // Compares the entries as read back, not the raw file, since an edited archive may hold gaps
  // that a fresh one lacks.
  EXPECT_EQ(readEntries(readBytes(pak_)), entriesOf(expected));

  const RunResult removed = runPak({"delete", "--quiet", pak_, "d05"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  // Naming the folder removes everything below it, here entries 5000 to 5999, which leaves 8002 -
  // 1000 = 7002.
  std::erase_if(expected, [](const StoredFile& f) { return f.name.rfind("d05/", 0) == 0; });
  EXPECT_EQ(readEntries(readBytes(pak_)), entriesOf(expected));
  // The archive was changed in place: --compact rewrites it as create would.
  ASSERT_EQ(runPak({"delete", "--quiet", "--compact", pak_, "d06"}).status, 0);
  std::erase_if(expected, [](const StoredFile& f) { return f.name.rfind("d06/", 0) == 0; });
  // After compacting, the whole file can be compared byte for byte, which also shows that no gap
  // is left and that the order was kept.
  EXPECT_EQ(readBytes(pak_), compactArchive(expected));
}

}  // namespace
}  // namespace lundrove::cli
