// Every problem a directory record can have, found and named.
#include "engine/archive_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/engine/copy_test_support.h"

namespace lundrove::engine {
namespace {

using Bytes = std::vector<std::byte>;

// One expected or reported finding in a form the tests can compare and print. `otherRow` is -1
// unless the problem involves a second record, as a duplicate name does.
struct Found {
  int row;
  RecordProblem problem;
  int otherRow;
  friend bool operator==(const Found&, const Found&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails. The
// problem is printed as its number, so it has to be matched against the order of the enumerators.
void PrintTo(const Found& f, std::ostream* os) {
  *os << "row " << f.row << " problem " << static_cast<int>(f.problem) << " other " << f.otherRow;
}

// Sends the bytes through a real file, so the listing comes from the same reading code the program
// uses. The folder is removed on return, so the listing must be usable without its file. The check
// is an EXPECT because ASSERT cannot be used in a function that returns a value.
DirectoryListing listingOf(const Bytes& archive) {
  TempFolder folder;
  writeFile(folder.file("a.pak"), archive);
  DirectoryListing listing;
  EXPECT_TRUE(readDirectoryListing(folder.file("a.pak"), listing).ok());
  return listing;
}

std::vector<Found> findingsOf(const Bytes& archive) {
  std::vector<Found> found;
  for (const RecordFinding& f : checkRecords(listingOf(archive))) {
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
  // The directory fills bytes 12 to 523, so data starts at 524, and the four bytes appended last
  // make the file 528 bytes long.
  const std::int32_t data = 12 + 8 * 64;
  append(archive, recordBytes("ok", data, 4));
  // 524 + 400 = 924 lies far past the file's 528 bytes.
  append(archive, recordBytes("past", data, 400));
  append(archive, recordBytes("before", -1, 2));
  // Bytes 8 to 15 cross the header's end at 12, so this one record earns two findings, the
  // header's before the directory's.
  append(archive, recordBytes("header", 8, 8));
  // Position 76 is the start of record 1, inside the directory.
  append(archive, recordBytes("dir", 12 + 64, 2));
  // A name of 56 bytes fills its field and leaves no room for the closing NUL.
  append(archive, recordBytes(full, data, 0));
  append(archive, recordBytes("bad\x90", data, 1));
  // Ends at 525 + 3 = 528, just inside the file, so the repeated name is its only problem. That it
  // shares bytes with row 0's data is not reported.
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

TEST(DirectoryListing, HoldsTheRecordsTheFileHasAndCountsTheOthers) {
  const struct {
    const char* label;
    Bytes archive;
    std::uint32_t announced;
    std::size_t held;
  } cases[] = {
      {"sound", compactArchive({{"a", patternBytes(3)}, {"b", {}}}), 2, 2},
      {"one and a half records",
       [] {
         Bytes b = headerBytes(12, 2 * 64);
         append(b, recordBytes("a", 0, 0));
         // Adds half a record of zeros: the file ends at 12 + 64 + 32 = 108 bytes, while the
         // header announces two records.
         b.resize(b.size() + 32);
         return b;
       }(),
       2, 1},
      {"directory past the end", headerBytes(500, 64), 1, 0},
      {"negative directory offset", headerBytes(-12, 64), 1, 0},
      {"huge directory length, nothing allocated for it", headerBytes(12, 0x7FFFFFC0), 0x1FFFFFF,
       0},
      {"only the magic", textBytes("PACK"), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const DirectoryListing listing = listingOf(c.archive);
    EXPECT_EQ(listing.announced, c.announced);
    EXPECT_EQ(listing.records.size(), c.held);
    // For one and a half records this is 2 - 1 = 1; for the huge length it is all 33554431
    // announced records.
    EXPECT_EQ(listing.missing(), c.announced - c.held);
    EXPECT_EQ(listing.fileSize, c.archive.size());
  }
  const DirectoryListing atEnd = listingOf(directoryAtEndArchive({{"maps/x", patternBytes(7)}}));
  ASSERT_EQ(atEnd.records.size(), 1u);
  EXPECT_EQ(entryName(atEnd.records[0]), "maps/x");
  // Here the data comes straight after the 12-byte header and the directory follows it.
  EXPECT_EQ(atEnd.records[0].filePos, 12);
  EXPECT_EQ(atEnd.records[0].fileLen, 7);
}

// A directory of more records than one read takes, whole or cut inside its
// last record: every record comes once, in order.
TEST(DirectoryListing, ADirectoryLongerThanOneReadComesWholeAndInOrder) {
  constexpr int kRecords = 40000;
  Bytes whole = headerBytes(12, kRecords * 64);
  for (int i = 0; i < kRecords; ++i) {
    // Numbered names make a lost, repeated or swapped record visible; the directory takes 40000 *
    // 64 = 2560000 bytes.
    append(whole, recordBytes("r" + std::to_string(i), 0, 0));
  }
  const struct {
    const char* label;
    std::size_t cut;  // bytes removed from the end
    std::size_t held;
  } cases[] = {{"whole", 0, kRecords}, {"cut inside the last record", 10, kRecords - 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Cutting 10 bytes leaves 54 of the last record's 64, so that record must not be listed and
    // 39999 remain.
    const Bytes archive(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(c.cut));
    const DirectoryListing listing = listingOf(archive);
    ASSERT_EQ(listing.records.size(), c.held);
    // Samples 41 names, since a record lost or repeated on the way shifts the names after it. The
    // last record is checked separately because the steps end at 39880.
    for (std::size_t i = 0; i < c.held; i += 997) {
      ASSERT_EQ(entryName(listing.records[i]), "r" + std::to_string(i));
    }
    EXPECT_EQ(entryName(listing.records.back()), "r" + std::to_string(c.held - 1));
  }
}

// Duplicates among many records, each named against the first record of
// its name, whatever the names' hashes do.
TEST(CheckRecords, EveryDuplicateNamesTheFirstOfItsName) {
  constexpr int kRecords = 20000;
  constexpr int kNames = 7;
  Bytes archive = headerBytes(12, kRecords * 64);
  for (int i = 0; i < kRecords; ++i) {
    // Zero-length data at position 0 gives no overlap finding, although the header is there, so
    // only duplicates are reported.
    append(archive, recordBytes("n" + std::to_string(i % kNames), 0, 0));
  }
  std::vector<Found> expected;
  // Rows 0 to 6 introduce the seven names and have no finding. Row 7 is then a duplicate of row 0,
  // not of its nearest predecessor, and so on up to row 19999, which also names row 0.
  for (int i = kNames; i < kRecords; ++i) {
    expected.push_back({i, RecordProblem::kDuplicateName, i % kNames});
  }
  EXPECT_EQ(findingsOf(archive), expected);
}

TEST(DirectoryListing, RefusesWhatIsNoArchive) {
  TempFolder folder;
  writeFile(folder.file("lower.pak"), textBytes("pack and more"));
  DirectoryListing listing;
  EXPECT_EQ(readDirectoryListing(folder.file("lower.pak"), listing).failure().kind,
            FailureKind::kNotAnArchive);
  EXPECT_EQ(readDirectoryListing(folder.file("absent.pak"), listing).failure().kind,
            FailureKind::kCannotOpen);
  EXPECT_EQ(readDirectoryListing(folder.path(), listing).failure().osError, EISDIR);
  // The explicit length of 8 keeps the NUL inside the string; without it the name would end at
  // "bad".
  EXPECT_EQ(readDirectoryListing(std::string("bad\0.pak", 8), listing).failure().kind,
            FailureKind::kNameNotRepresentable);
}

}  // namespace
}  // namespace lundrove::engine
