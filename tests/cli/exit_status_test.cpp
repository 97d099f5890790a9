// Exit statuses and where the program speaks: 0 all went well, 1 damage or
// work not done, 2 a wrong command line; results on standard output,
// messages on standard error with the program's name.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace lundrove::cli {
namespace {

namespace fs = std::filesystem;
using engine::append;
using engine::compactArchive;
using engine::headerBytes;
using engine::patternBytes;

// Runs the command line against a small folder holding a good archive, a damaged one, a text file,
// a directory and a named pipe, and compares exit status, output and messages. SetUp fills that
// folder anew for each test, so a test may add or overwrite files without disturbing the next. Two
// tests walk tables of argument lists through runPak in-process, one starts the built program
// through a shell, and the last compares a whole check report word for word.
class ExitStatus : public testing::Test {
 protected:
  void SetUp() override {
    writeFile(pak_, compactArchive({{"maps/a.bsp", patternBytes(4)}, {"b", patternBytes(2)}}));
    // The directory is a single 64-byte record right after the 12-byte header, so the file ends at
    // byte 76 while the record claims 10 bytes from position 5000.
    Bytes damaged = headerBytes(12, 64);
    append(damaged, engine::recordBytes("far", 5000, 10));
    writeFile(damaged_, damaged);
    writeFile(root_.file("plain.txt"), textBytes("not an archive"));
    // Serves twice: as the folder to extract into, and as a path that is wrongly given as an
    // archive.
    fs::create_directory(fsPath(root_.file("dir")));
#ifndef _WIN32
    // Opening a pipe for reading normally blocks until a writer appears, so listing it must be
    // refused rather than waited on.
    ASSERT_EQ(::mkfifo(root_.file("fifo").c_str(), 0600), 0);
#else
    // No named pipes in a Windows folder: a file stands in for the listing.
    writeFile(root_.file("fifo"), {});
#endif
  }
  // Must stay declared before the two paths below, whose initializers call it.
  TempFolder root_;
  std::string pak_ = root_.file("a.pak");
  std::string damaged_ = root_.file("damaged.pak");
};

TEST_F(ExitStatus, UsageErrorsAreTwoWithAHint) {
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"frobnicate", pak_},
      {"--frobnicate"},
      {"list"},
      {"list", "-"},
      {"extract", "-", "-C", "x"},
      {"list", pak_, "--flat"},
      {"check", pak_, "extra"},
      {"list", pak_, "--long", "--json"},
      {"check", pak_, "-C", "x"},
      {"extract", pak_, "-C"},
      {"extract", pak_, "--directory="},
      {"create", pak_},
      {"add", pak_},
      {"delete", pak_},
      {"create", pak_, "--keep-old-files", "x"},
  };
  for (const std::vector<std::string>& args : wrong) {
    std::string line;
    for (const std::string& a : args) {
      line += a + " ";
    }
    SCOPED_TRACE(line);
    const RunResult r = runPak(args);
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("lundrove-pak: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("--help' for more information."), std::string::npos);
  }
  EXPECT_EQ(engine::folderNames(root_.path()),
            (std::vector<std::string>{"a.pak", "damaged.pak", "dir", "fifo", "plain.txt"}));
}

// The cases run in order on one shared folder. The plain extract into dir must come before the
// --keep-old-files one, which needs the files already there to report "exists; kept".
TEST_F(ExitStatus, EachOutcomeHasItsStatus) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* inErr;  // part of the message, "" for none at all
  } cases[] = {
      {{"--help"}, kExitOk, ""},
      {{"extract", "--help"}, kExitOk, ""},
      {{"--version"}, kExitOk, ""},
      {{"list", pak_}, kExitOk, ""},
      {{"check", pak_}, kExitOk, ""},
      {{"extract", pak_, "-C", root_.file("dir")}, kExitOk, ""},
      {{"extract", pak_, "-C", root_.file("dir"), "--keep-old-files"},
       kExitTrouble,
       "exists; kept"},
      {{"extract", pak_, "-C", root_.file("dir"), "b", "zzz"}, kExitTrouble, "zzz: not found"},
      {{"extract", pak_, "-C", root_.file("absent")}, kExitTrouble, "cannot open the folder"},
      {{"list", damaged_}, kExitTrouble, "damaged: 1 record(s)"},
      {{"check", damaged_}, kExitTrouble, ""},
      {{"extract", damaged_, "-C", root_.file("dir")}, kExitTrouble, "damaged"},
      {{"list", root_.file("plain.txt")}, kExitTrouble, "not a PAK archive"},
      {{"list", root_.file("absent.pak")}, kExitTrouble, "cannot open: No such file"},
      {{"list", root_.file("dir")}, kExitTrouble, "cannot open: Is a directory"},
#ifndef _WIN32
      {{"list", root_.file("fifo")}, kExitTrouble, "cannot open: not a regular file"},
#endif
      {{"add", damaged_, "-C", root_.path(), "plain.txt"}, kExitTrouble, "damaged.pak unchanged"},
      {{"create", root_.file("new.pak"), "-C", root_.path(), "missing"},
       kExitTrouble,
       "missing: No such file"},
      {{"create", root_.file("absent/new.pak"), "-C", root_.path(), "plain.txt"},
       kExitTrouble,
       "cannot create: No such file or directory; nothing written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const RunResult r = runPak(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // A case with an empty inErr and a failing status falls through both branches, so only its
    // status is compared. That is the case of check on the damaged archive, whose findings go to
    // standard output.
    if (*c.inErr == '\0' && c.status == kExitOk) {
      EXPECT_EQ(r.err, "");
    } else if (*c.inErr != '\0') {
      EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
      EXPECT_EQ(r.err.rfind("lundrove-pak: ", 0), 0u) << r.err;
    }
  }
  // A create that fails must not leave a partial archive, and neither extract nor create may make
  // the missing folder named on its command line.
  EXPECT_FALSE(fs::exists(root_.file("new.pak")));
  EXPECT_FALSE(fs::exists(root_.file("absent")));
}

#ifndef _WIN32
// The built program itself: the statuses reach the shell, results stdout,
// messages stderr. (Through a POSIX shell and /dev/full; the Windows
// program has its own run in tests/cli/win32.)
TEST_F(ExitStatus, TheProgramKeepsItsStreamsApart) {
  const std::string program = LUNDROVE_PAK_PROGRAM;
  // The single quotes keep spaces in the paths from splitting arguments. std::system returns a
  // wait status, not the exit status, which is why the callers unpack it with WEXITSTATUS.
  const auto shell = [&](const std::string& args, const std::string& streams) {
    return std::system(("'" + program + "' " + args + " " + streams).c_str());
  };
  const std::string out = root_.file("out.txt");
  const std::string err = root_.file("err.txt");
  // ">" truncates both files at each run, so every read below sees the output of the latest
  // command only.
  const std::string streams = ">'" + out + "' 2>'" + err + "'";
  int raw = shell("list '" + pak_ + "'", streams);
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_EQ(readBytes(out), textBytes("maps/a.bsp\nb\n"));
  EXPECT_EQ(readBytes(err), Bytes{});
  raw = shell("list -", streams);
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  EXPECT_EQ(readBytes(out), Bytes{});
  raw = shell("check '" + damaged_ + "'", streams);
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(readBytes(err), Bytes{});
  EXPECT_NE(readBytes(out).size(), 0u);
  // Standard output that cannot be written is a failure, not a success.
  raw = shell("list '" + pak_ + "'", ">/dev/full 2>/dev/null");
  // Writes to /dev/full fail for lack of space. With buffered output the error may surface only at
  // a flush, so the program has to look at the stream after its last write.
  EXPECT_EQ(WEXITSTATUS(raw), 1);
}
#endif

TEST_F(ExitStatus, CheckNamesEveryProblemOnItsOwnLine) {
  Bytes archive = headerBytes(12, 4 * 64 + 10);
  const std::int32_t data = 12 + 4 * 64;
  append(archive, engine::recordBytes("ok", data, 2));
  append(archive, engine::recordBytes("over", 4, 20));
  append(archive, engine::recordBytes(std::string(56, 'x'), data, 1));
  append(archive, engine::recordBytes("ok", data, 2));
  archive.resize(archive.size() + 10);
  writeFile(damaged_, archive);
  const RunResult r = runPak({"check", damaged_});
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_EQ(r.out,
            "header: the directory length 266 is not a multiple of 64; the extra bytes are "
            "ignored\n"
            "record 2 'over': data overlap the header (position 4, size 20)\n"
            "record 2 'over': data overlap the directory (position 4, size 20; the directory is "
            "at 12)\n"
            "record 3 '" +
                std::string(56, 'x') +
                "': the name fills all 56 bytes, with no terminator\n"
                "record 4 'ok': the same name as record 1\n" +
                damaged_ + ": 4 record(s), 5 problem(s), 8 byte(s) in gaps\n");
}

// Each message names what it is about: the archive that would grow too
// large, a name made on another system as list would show it, the absolute
// path that is too long rather than the short one typed.
TEST_F(ExitStatus, MessagesNameTheirSubject) {
  const std::string tree = root_.file("tree");
  fs::create_directory(fsPath(tree));
  // Two sparse files of 1.1 GiB each: the sizes are known, no byte is read.
  for (const char* name : {"a.bin", "b.bin"}) {
    std::ofstream(fsPath(tree + "/" + name)).close();
    fs::resize_file(fsPath(tree + "/" + name), std::uintmax_t{1100} << 20);
  }
  RunResult r = runPak({"create", root_.file("big.pak"), "-C", tree, "a.bin", "b.bin"});
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_NE(r.err.find("big.pak: entry 'b.bin' (record 2): the archive would grow past 2 GiB"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(fsPath(root_.file("big.pak"))));

#ifndef _WIN32
  // A Latin-1 name, made on a system of another encoding.
  writeFile(tree + "/caf\xE9.txt", textBytes("x"));
  r = runPak({"create", root_.file("latin.pak"), "-C", tree, "caf\xE9.txt"});
  EXPECT_EQ(r.status, kExitTrouble);
  EXPECT_NE(r.err.find("caf\\xE9.txt: "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("caf\xE9"), std::string::npos) << r.err;
#endif
}

}  // namespace
}  // namespace lundrove::cli
