// Every problem a directory record can have, found and named.
#include "engine/archive_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/copy_test_support.h"

namespace lundrove::engine {
namespace {

using Bytes = std::vector<std::byte>;

struct Found {
  int row;
  RecordProblem problem;
  int otherRow;
  friend bool operator==(const Found&, const Found&) = default;
};

void PrintTo(const Found& f, std::ostream* os) {
  *os << "row " << f.row << " problem " << static_cast<int>(f.problem) << " other " << f.otherRow;
}

std::vector<Found> findingsOf(const Bytes& archive) {
  TempFolder folder;
  writeFile(folder.file("a.pak"), archive);
  auto state = emptyState();
  openArchive(*state, folder.file("a.pak"));
  std::vector<Found> found;
  for (const RecordFinding& f : checkRecords(*state, archive.size())) {
    found.push_back({f.row, f.problem, f.otherRow});
  }
  return found;
}

TEST(CheckRecords, ASoundArchiveHasNoFindings) {
  EXPECT_TRUE(findingsOf(compactArchive({{"a", patternBytes(4)}, {"b", {}}})).empty());
  EXPECT_TRUE(findingsOf(directoryAtEndArchive({{"maps/a", patternBytes(9)}})).empty());
  EXPECT_TRUE(findingsOf(headerBytes(12, 0)).empty());
}

TEST(CheckRecords, EachDamageIsNamedOnItsRecord) {
  const std::string full(56, 'n');
  Bytes archive = headerBytes(12, 8 * 64);
  const std::int32_t data = 12 + 8 * 64;
  append(archive, recordBytes("ok", data, 4));
  append(archive, recordBytes("past", data, 400));
  append(archive, recordBytes("before", -1, 2));
  append(archive, recordBytes("header", 8, 8));
  append(archive, recordBytes("dir", 12 + 64, 2));
  append(archive, recordBytes(full, data, 0));
  append(archive, recordBytes("bad\x90", data, 1));
  append(archive, recordBytes("ok", data + 1, 3));
  append(archive, patternBytes(4));
  using P = RecordProblem;
  EXPECT_EQ(findingsOf(archive), (std::vector<Found>{{1, P::kDataOutside, -1},
                                                     {2, P::kDataOutside, -1},
                                                     {3, P::kOverlapsHeader, -1},
                                                     {3, P::kOverlapsDirectory, -1},
                                                     {4, P::kOverlapsDirectory, -1},
                                                     {5, P::kNameUnterminated, -1},
                                                     {6, P::kNameNotRepresentable, -1},
                                                     {7, P::kDuplicateName, 0}}));
}

TEST(CheckRecords, RecordsThatTheFileLacksAreMissing) {
  // Two records announced, one and a half present.
  Bytes archive = headerBytes(12, 2 * 64);
  append(archive, recordBytes("a", 0, 0));
  archive.resize(archive.size() + 32);
  EXPECT_EQ(findingsOf(archive), (std::vector<Found>{{1, RecordProblem::kMissing, -1}}));
  // A directory past the end of the file.
  EXPECT_EQ(findingsOf(headerBytes(500, 64)),
            (std::vector<Found>{{0, RecordProblem::kMissing, -1}}));
}

}  // namespace
}  // namespace lundrove::engine
