// The program's own SHA-256 against the published test vectors, fed whole
// and in pieces of every awkward size, and against sha256sum.
#include "cli/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

// Hashes the text in successive updates of at most `piece` bytes; substr cuts the last one short,
// so 64 bytes in pieces of 63 go in as 63 and 1. `piece` must not be 0, or the loop would never
// advance. Empty text makes no update, so finish runs on a fresh object.
std::string digestOf(const std::string& text, std::size_t piece) {
  Sha256 sha;
  for (std::size_t at = 0; at < text.size(); at += piece) {
    const std::string part = text.substr(at, piece);
    sha.update(std::as_bytes(std::span(part.data(), part.size())));
  }
  return Sha256::hex(sha.finish());
}

TEST(Sha256, KnownVectorsWholeAndInPieces) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // Lengths around the block and the padding's edges.
      {std::string(55, 'x'), nullptr},
      {std::string(56, 'x'), nullptr},
      {std::string(64, 'x'), nullptr},
      {std::string(119, 'x'), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    // A piece longer than the text puts it all into one update.
    const std::string whole = digestOf(c.text, c.text.size() + 1);
    // Cases without a published digest only check that pieces agree with the whole.
    if (c.digest != nullptr) {
      EXPECT_EQ(whole, c.digest);
    }
    // 63, 64 and 65 fall just below, on and above the 64-byte block, so leftovers carry over
    // between updates; the million bytes in pieces of 4096 end with one of 576.
    for (const std::size_t piece : {1u, 3u, 63u, 64u, 65u, 4096u}) {
      EXPECT_EQ(digestOf(c.text, piece), whole) << piece;
    }
  }
}

#ifndef _WIN32
// list --long --sha256 prints what sha256sum prints for each entry's bytes.
TEST(Sha256, ListAgreesWithSha256sum) {
  TempFolder root;
  const std::map<std::string, Bytes> files = {
      {"a", engine::patternBytes(100000, 3)}, {"b", {}}, {"c", engine::patternBytes(64, 9)}};
  writeTree(root.file("tree"), files);
  const std::string pak = root.file("a.pak");
  ASSERT_EQ(runPak({"create", pak, "-C", root.file("tree"), "."}).status, kExitOk);
  const RunResult listed = runPak({"list", "-l", "--sha256", pak});
  ASSERT_EQ(listed.status, kExitOk) << listed.err;
  std::string expected;
  // Changing folder first makes sha256sum print bare names, in the order the archive is expected
  // to list them.
  const std::string command = "cd '" + root.file("tree") + "' && sha256sum a b c";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    const std::string text = line;
    // Two characters separate digest and name, so the name starts at 66; it keeps its newline.
    expected += text.substr(0, 64) + "  " + text.substr(66);  // digest, then name
  }
  // A failed cd or sha256sum gives a nonzero status here.
  ASSERT_EQ(::pclose(pipe), 0);
  std::string digestsAndNames;
  std::istringstream rows(listed.out);
  for (std::string row; std::getline(rows, row);) {
    // "size  position  digest  name"
    std::istringstream words(row);
    std::string size, position, digest, name;
    // Extraction skips runs of spaces, so column padding does not matter, but names must hold no
    // spaces.
    words >> size >> position >> digest >> name;
    digestsAndNames += digest + "  " + name + "\n";
  }
  EXPECT_EQ(digestsAndNames, expected);
}
#endif

}  // namespace
}  // namespace lundrove::cli
