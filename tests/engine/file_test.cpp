/*
 * Runs the file wrapper against real files in a new temporary folder per test, checking exclusive
 * creation, a write and read round trip, and the errno values returned.
 */
#include "engine/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace lundrove::engine {
namespace {

namespace fs = std::filesystem;

std::string freshFolder() {
  std::string pattern = (fs::temp_directory_path() / "lundrove-file-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so the pattern must be a mutable string.
  return mkdtemp(pattern.data());
}

TEST(File, CreateExclusiveRefusesAnExistingNameAndWritesReadBack) {
  const std::string folder = freshFolder();
  const std::string path = folder + "/a.bin";
  File out;
  ASSERT_EQ(out.createExclusive(path), 0);
  const std::vector<std::byte> bytes = {std::byte{1}, std::byte{2}, std::byte{3}};
  ASSERT_EQ(out.writeAll(bytes), 0);
  ASSERT_EQ(out.sync(), 0);
  out.close();

  File again;
  EXPECT_EQ(again.createExclusive(path), EEXIST);
  EXPECT_FALSE(again.isOpen());

  File in;
  ASSERT_EQ(in.openRead(path), 0);
  std::vector<std::byte> back(8);
  // Asking for 8 bytes from offset 1 of a 3-byte file yields 2 bytes and no error: a short read at
  // the end is not a failure.
  const IoResult r = in.readAt(1, back);
  EXPECT_EQ(r.bytes, 2u);
  EXPECT_EQ(r.osError, 0);
  EXPECT_EQ(back[0], std::byte{2});
  fs::remove_all(folder);
}

TEST(File, CreateExclusiveDoesNotFollowALink) {
  const std::string folder = freshFolder();
  // The link dangles, so a create that followed it would succeed and leave a target behind.
  fs::create_symlink(folder + "/target", folder + "/link");
  File out;
  EXPECT_EQ(out.createExclusive(folder + "/link"), EEXIST);
  EXPECT_FALSE(fs::exists(folder + "/target"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace lundrove::engine
