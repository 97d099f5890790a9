// lundrove-pak against tar, as whole processes on the same files: create
// against tar -cf, extract against tar -xf, list against tar -tf, on 8000
// files of 4 KiB and on 200 files of 1 MiB. The two programs run in turn,
// round after round; each round's ratio is tar's time over ours (the ratio
// of throughputs: above 1 means faster) and the figure is the median of the
// rounds, the lowest and highest round beside it. tar extracts as a user
// would ask it to write plain files: without owners, permissions or times
// (it restores owners by default when run as root). Prints one "name value"
// line per figure. The program timed is the one built beside this, or the
// one named by the first argument (an older build, to compare with).
// Then one 100 MiB entry written to a pipe (extract -O against tar -xOf and
// against cat of the same bytes as a plain file), and diff of two archives
// of 350 MiB that differ in their last entries against cmp of the files.
// Then edits of a 366 MB archive (alone with "--edits"): add of one 4 KiB
// file against tar -rf followed by a sync of the archive and against
// zip -0 -g, and delete of one entry against zip -d, with the processor
// time and the bytes each writes; add and delete --compact (the whole
// rewrite every edit made before edits in place) beside them.
// First, archives of many entries (alone with "--many-entries"): list of a
// million against tar -tf with the peak memory of each, and extract of 1 KiB
// entries from a thousand to a hundred thousand with the cost of one entry.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_fixtures.h"

extern char** environ;

namespace {

using namespace lundrove::bench;
namespace fs = std::filesystem;

constexpr int kRounds = 9;  // after one warm-up round

struct FileSet {
  const char* label;
  int folders;
  int filesPerFolder;
  std::size_t fileBytes;
};

constexpr FileSet kSets[] = {
    {"8000x4KiB", 40, 200, 4096},
    {"200x1MiB", 4, 50, kMiB},
};

// How a command's standard output is taken: thrown away, or read from a
// pipe by this process (as a reader of `extract -O | ...` does).
enum class Output { kDevNull, kPipe };

// Runs the command with standard output thrown away or read from a pipe;
// its wall time. Its exit status must be 0 or `alsoFine`.
double timed(const std::vector<std::string>& command, Output output = Output::kDevNull,
             int alsoFine = 0) {
  std::vector<char*> argv;
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeEnds[2] = {-1, -1};
  if (output == Output::kPipe) {
    if (::pipe(pipeEnds) != 0) {
      fail("cannot make a pipe");
    }
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    fail("cannot start " + command[0]);
  }
  if (output == Output::kPipe) {
    ::close(pipeEnds[1]);
    std::vector<char> sink(1 << 16);
    while (::read(pipeEnds[0], sink.data(), sink.size()) > 0) {
    }
    ::close(pipeEnds[0]);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != alsoFine)) {
    fail(command[0] + " " + command[1] + " failed");
  }
  const double elapsed = secondsSince(start);
  posix_spawn_file_actions_destroy(&actions);
  return elapsed;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Empties `folder` and writes back what the previous run left to disk, so
// that neither program pays for the other's writes.
void freshFolder(const std::string& folder) {
  fs::remove_all(folder);
  fs::create_directory(folder);
  ::sync();
}

void writeTree(const std::string& root, const FileSet& set) {
  fs::create_directory(root);
  unsigned seed = 1;
  for (int d = 0; d < set.folders; ++d) {
    char folder[16];
    std::snprintf(folder, sizeof folder, "d%02d", d);
    fs::create_directory(root + "/" + folder);
    for (int f = 0; f < set.filesPerFolder; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "%s/f%03d.bin", folder, f);
      writeFillerFile(root + "/" + name, set.fileBytes, seed++);
    }
  }
}

// One comparison: `ours` and `tar` (or another tool) in turn, `prepare`
// before each run (not timed). Prints the median ratio and both median
// times.
template <typename Prepare>
double compare(const std::string& name, const FileSet& set, const std::vector<std::string>& ours,
               const std::vector<std::string>& tar, Prepare prepare,
               Output output = Output::kDevNull, int oursAlsoFine = 0, int tarAlsoFine = 0,
               const char* other = "tar") {
  std::vector<double> ratios;
  std::vector<double> ourTimes;
  std::vector<double> tarTimes;
  for (int round = 0; round <= kRounds; ++round) {
    // Alternate who goes first, so that neither always runs on a warmer cache.
    double ourTime = 0;
    double tarTime = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool oursNow = (turn == 0) == (round % 2 == 0);
      prepare();
      (oursNow ? ourTime : tarTime) =
          timed(oursNow ? ours : tar, output, oursNow ? oursAlsoFine : tarAlsoFine);
    }
    if (round > 0) {
      ratios.push_back(tarTime / ourTime);
      ourTimes.push_back(ourTime);
      tarTimes.push_back(tarTime);
    }
  }
  std::printf("%s_%s %.2f\n", name.c_str(), set.label, median(ratios));
  std::printf("%s_%s_min %.2f\n", name.c_str(), set.label,
              *std::min_element(ratios.begin(), ratios.end()));
  std::printf("%s_%s_max %.2f\n", name.c_str(), set.label,
              *std::max_element(ratios.begin(), ratios.end()));
  std::printf("%s_%s_ours_ms %.1f\n", name.c_str(), set.label, median(ourTimes) * 1000);
  std::printf("%s_%s_%s_ms %.1f\n", name.c_str(), set.label, other, median(tarTimes) * 1000);
  std::fflush(stdout);
  return median(ourTimes);
}

// One 100 MiB entry to a pipe: extract -O against tar -xOf of the same
// entry, and against cat of a plain file of the same bytes.
void oneEntryToAPipe(const std::string& work, const std::string& pak) {
  const FileSet set{"100MiB", 1, 1, 100 * kMiB};
  const std::string base = work + "/one-entry";
  fs::create_directory(base);
  fs::create_directory(base + "/tree");
  const std::string plain = base + "/tree/big.bin";
  writeFillerFile(plain, set.fileBytes, 5);
  const std::string archive = base + "/a.pak";
  const std::string tarball = base + "/a.tar";
  if (timed({pak, "create", "--quiet", archive, "-C", base + "/tree", "big.bin"}) < 0 ||
      timed({"tar", "-cf", tarball, "-C", base + "/tree", "big.bin"}) < 0) {
    fail("cannot make the archives");
  }
  ::sync();
  compare(
      "cli_extract_stdout_vs_tar", set, {pak, "extract", "-O", archive, "big.bin"},
      {"tar", "-xOf", tarball, "big.bin"}, [] {}, Output::kPipe);
  compare(
      "cli_extract_stdout_vs_cat", set, {pak, "extract", "-O", archive, "big.bin"}, {"cat", plain},
      [] {}, Output::kPipe, 0, 0, "cat");
  fs::remove_all(base);
}

// diff of two archives of 350 files of 1 MiB that differ in their last two
// entries (of the same size), against cmp of the two files, which stops at
// their first difference and so reads nearly all of both.
void diffAgainstCmp(const std::string& work, const std::string& pak) {
  const FileSet set{"350MiB", 1, 350, kMiB};
  const std::string base = work + "/diff";
  fs::create_directory(base);
  writeTree(base + "/tree", set);
  const std::string a = base + "/a.pak";
  const std::string b = base + "/b.pak";
  if (timed({pak, "create", "--quiet", a, "-C", base + "/tree", "."}) < 0) {
    fail("cannot make the first archive");
  }
  for (const char* changed : {"f348.bin", "f349.bin"}) {
    const std::string path = base + "/tree/d00/" + changed;
    fs::remove(path);
    writeFillerFile(path, set.fileBytes, 9000 + static_cast<unsigned>(changed[3]));
  }
  if (timed({pak, "create", "--quiet", b, "-C", base + "/tree", "."}) < 0) {
    fail("cannot make the second archive");
  }
  ::sync();
  compare(
      "cli_diff_vs_cmp", set, {pak, "diff", a, b}, {"cmp", a, b}, [] {}, Output::kDevNull, 1, 1,
      "cmp");
  fs::remove_all(base);
}

// --- Edits of a large archive.

// What one run of a command cost: wall and processor time (user and
// system), the bytes it wrote to storage (the system's count of the
// 512-byte blocks it sent to the disk, page cache write-back included) and
// its peak memory in bytes.
struct Cost {
  double wall = 0;
  double cpu = 0;
  double written = 0;
  double peak = 0;
};

// Runs the command with standard output thrown away; what it cost. Its exit
// status must be 0.

Cost measured(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    fail("cannot start " + command[0]);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(command[0] + " " + command[1] + " failed");
  }
  Cost cost;
  cost.wall = secondsSince(start);
  const auto secondsOf = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  cost.cpu = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
  cost.written = static_cast<double>(usage.ru_oublock) * 512;
  cost.peak = static_cast<double>(usage.ru_maxrss) * 1024;
  posix_spawn_file_actions_destroy(&actions);
  return cost;
}

// Ours against another tool, in turn, alternating who goes first, after a
// warm-up round; `commands` makes each round's two commands (its files
// differ from round to round). Prints the medians of the per-round ratios
// (theirs over ours: above 1, ours costs less) of wall time, processor time
// and bytes written, and each side's median figures.
template <typename Commands>
void compareEdits(const std::string& name, const char* other, Commands commands) {
  std::vector<double> wallRatios;
  std::vector<double> cpuRatios;
  std::vector<double> writtenRatios;
  std::vector<Cost> ours;
  std::vector<Cost> theirs;
  for (int round = 0; round <= kRounds; ++round) {
    const auto [ourCommand, theirCommand] = commands(round);
    ::sync();
    Cost our;
    Cost their;
    for (int turn = 0; turn < 2; ++turn) {
      const bool oursNow = (turn == 0) == (round % 2 == 0);
      (oursNow ? our : their) = measured(oursNow ? ourCommand : theirCommand);
      ::sync();
    }
    if (round > 0) {
      wallRatios.push_back(their.wall / our.wall);
      cpuRatios.push_back(their.cpu / std::max(our.cpu, 1e-6));
      writtenRatios.push_back(their.written / std::max(our.written, 1.0));
      ours.push_back(our);
      theirs.push_back(their);
    }
  }
  const auto medianOf = [](const std::vector<Cost>& costs, double Cost::*field) {
    std::vector<double> values;
    for (const Cost& c : costs) {
      values.push_back(c.*field);
    }
    return median(values);
  };
  std::printf("%s %.2f\n", name.c_str(), median(wallRatios));
  std::printf("%s_min %.2f\n", name.c_str(),
              *std::min_element(wallRatios.begin(), wallRatios.end()));
  std::printf("%s_max %.2f\n", name.c_str(),
              *std::max_element(wallRatios.begin(), wallRatios.end()));
  std::printf("%s_cpu %.2f\n", name.c_str(), median(cpuRatios));
  std::printf("%s_written %.2f\n", name.c_str(), median(writtenRatios));
  std::printf("%s_ours_ms %.1f\n", name.c_str(), medianOf(ours, &Cost::wall) * 1000);
  std::printf("%s_%s_ms %.1f\n", name.c_str(), other, medianOf(theirs, &Cost::wall) * 1000);
  std::printf("%s_ours_cpu_ms %.1f\n", name.c_str(), medianOf(ours, &Cost::cpu) * 1000);
  std::printf("%s_%s_cpu_ms %.1f\n", name.c_str(), other, medianOf(theirs, &Cost::cpu) * 1000);
  std::printf("%s_ours_written_KiB %.1f\n", name.c_str(), medianOf(ours, &Cost::written) / 1024);
  std::printf("%s_%s_written_KiB %.1f\n", name.c_str(), other,
              medianOf(theirs, &Cost::written) / 1024);
  std::fflush(stdout);
}

// 350 files of 1 MiB (366 MB) as a PAK, a tar and a zip without
// compression; each round adds a new 4 KiB file to each, or deletes another
// entry.
void editsAgainstTarAndZip(const std::string& work, const std::string& pak) {
  const FileSet set{"366MB", 1, 350, kMiB};
  const std::string base = work + "/edits";
  fs::create_directory(base);
  const std::string tree = base + "/tree";
  writeTree(tree, set);
  const std::string small = base + "/small";
  fs::create_directory(small);
  for (int round = 0; round <= kRounds; ++round) {
    writeFillerFile(small + "/n" + std::to_string(round) + ".bin", 4096,
                    700 + static_cast<unsigned>(round));
  }
  const std::string a = base + "/a.pak";
  const std::string t = base + "/a.tar";
  const std::string z = base + "/a.zip";
  const std::string c = base + "/c.pak";
  (void)measured({pak, "create", "--quiet", a, "-C", tree, "."});
  (void)measured({pak, "create", "--quiet", c, "-C", tree, "."});
  (void)measured({"tar", "-cf", t, "-C", tree, "."});
  (void)measured({"sh", "-c", "cd '" + tree + "' && zip -q -0 -r '" + z + "' ."});
  const auto smallFile = [](int round) { return "n" + std::to_string(round) + ".bin"; };
  using Pair = std::pair<std::vector<std::string>, std::vector<std::string>>;
  compareEdits("cli_add_4KiB_vs_tar_rf_sync", "tar", [&](int round) {
    return Pair{
        {pak, "add", "--quiet", a, "-C", small, smallFile(round)},
        {"sh", "-c",
         "tar -rf '" + t + "' -C '" + small + "' " + smallFile(round) + " && sync '" + t + "'"}};
  });
  compareEdits("cli_add_4KiB_vs_zip_g", "zip", [&](int round) {
    return Pair{{pak, "add", "--quiet", a, "-C", small, smallFile(round)},
                {"sh", "-c", "cd '" + small + "' && zip -q -0 -g '" + z + "' " + smallFile(round)}};
  });
  compareEdits("cli_add_compact_4KiB_vs_tar_rf_sync", "tar", [&](int round) {
    return Pair{
        {pak, "add", "--quiet", "--compact", c, "-C", small, smallFile(round)},
        {"sh", "-c",
         "tar -rf '" + t + "' -C '" + small + "' " + smallFile(round) + " && sync '" + t + "'"}};
  });
  const auto entry = [](int round) {
    char name[32];
    std::snprintf(name, sizeof name, "d00/f%03d.bin", round);
    return std::string(name);
  };
  compareEdits("cli_delete_vs_zip_d", "zip", [&](int round) {
    return Pair{{pak, "delete", "--quiet", a, entry(round)}, {"zip", "-q", "-d", z, entry(round)}};
  });
  compareEdits("cli_delete_compact_vs_zip_d", "zip", [&](int round) {
    return Pair{{pak, "delete", "--quiet", "--compact", c, entry(round + 20)},
                {"zip", "-q", "-d", z, entry(round + 20)}};
  });
  fs::remove_all(base);
}

// --- Archives of many entries, written straight as bytes: a PAK and a tar
// of the same names and contents, without a tree of files to make them.

struct ManyEntries {
  const char* label;
  int entries;
  std::size_t entryBytes;
};

// The list figures: a million names; the extraction figures: the cost of
// one entry from a thousand to a hundred thousand.
constexpr ManyEntries kListSets[] = {{"1000000x0", 1000000, 0}};
constexpr ManyEntries kExtractSets[] = {
    {"1000x1KiB", 1000, 1024}, {"10000x1KiB", 10000, 1024}, {"100000x1KiB", 100000, 1024}};

// "d012/f0012345.bin": a hundred folders, as a game's archive spreads them.
std::string manyName(int i, int entries) {
  char name[32];
  std::snprintf(name, sizeof name, "d%03d/f%07d.bin", i % 100, i % (entries + 1));
  return name;
}

void putLe32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out += static_cast<char>((value >> (8 * i)) & 0xFFu);
  }
}

void writeWhole(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
      std::fclose(f) != 0) {
    fail("cannot write " + path);
  }
}

std::string contentOf(int i, std::size_t bytes) {
  std::string data(bytes, '\0');
  for (std::size_t k = 0; k < bytes; ++k) {
    data[k] = static_cast<char>((static_cast<std::size_t>(i) * 31 + k) & 0xFFu);
  }
  return data;
}

void writeManyPak(const std::string& path, const ManyEntries& set) {
  const auto count = static_cast<std::uint32_t>(set.entries);
  std::string out = "PACK";
  putLe32(out, 12);
  putLe32(out, count * 64);
  std::uint32_t position = 12 + count * 64;
  for (int i = 0; i < set.entries; ++i) {
    std::string field = manyName(i, set.entries);
    field.resize(56, '\0');
    out += field;
    putLe32(out, position);
    putLe32(out, static_cast<std::uint32_t>(set.entryBytes));
    position += static_cast<std::uint32_t>(set.entryBytes);
  }
  for (int i = 0; i < set.entries; ++i) {
    out += contentOf(i, set.entryBytes);
  }
  writeWhole(path, out);
}

// A ustar header of a regular file, checksum included.
std::string tarHeader(const std::string& name, std::size_t size) {
  std::string h(512, '\0');
  const auto field = [&h](std::size_t at, std::size_t width, const std::string& text) {
    h.replace(at, std::min(width, text.size()), text.substr(0, width));
  };
  char number[16];
  field(0, 100, name);
  field(100, 8, "0000644");
  field(108, 8, "0000000");
  field(116, 8, "0000000");
  std::snprintf(number, sizeof number, "%011zo", size);
  field(124, 12, number);
  field(136, 12, "00000000000");
  h[156] = '0';
  field(257, 6, std::string("ustar\0", 6));
  field(263, 2, "00");
  h.replace(148, 8, 8, ' ');
  unsigned sum = 0;
  for (const char c : h) {
    sum += static_cast<unsigned char>(c);
  }
  std::snprintf(number, sizeof number, "%06o", sum);
  h.replace(148, 7, std::string(number, 6) + '\0');
  return h;
}

void writeManyTar(const std::string& path, const ManyEntries& set) {
  std::string out;
  for (int i = 0; i < set.entries; ++i) {
    out += tarHeader(manyName(i, set.entries), set.entryBytes);
    std::string data = contentOf(i, set.entryBytes);
    data.resize((data.size() + 511) / 512 * 512, '\0');
    out += data;
  }
  out.append(1024, '\0');
  writeWhole(path, out);
}

// Runs `work` in a child process of its own, so that the memory it takes
// never counts in this process's peak, which the programs it starts would
// inherit as theirs.
template <typename Work>
void inChild(Work work) {
  const pid_t pid = fork();
  if (pid < 0) {
    fail("cannot fork");
  }
  if (pid == 0) {
    work();
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail("a child writing archives failed");
  }
}

// list of a million entries against tar -tf of the same names, with the
// peak memory of each; extract of 1 KiB entries against tar -x from a
// thousand to a hundred thousand, with the cost of one entry.
void manyEntries(const std::string& work, const std::string& pak) {
  for (const ManyEntries& set : kListSets) {
    const FileSet named{set.label, 0, 0, 0};
    const std::string base = work + "/" + set.label;
    fs::create_directory(base);
    const std::string archive = base + "/a.pak";
    const std::string tarball = base + "/a.tar";
    inChild([&] {
      writeManyPak(archive, set);
      writeManyTar(tarball, set);
    });
    const std::vector<std::string> list = {pak, "list", archive};
    const std::vector<std::string> json = {pak, "list", "--json", archive};
    (void)compare("cli_list_vs_tar", named, list, {"tar", "-tf", tarball}, [] {});
    (void)compare("cli_list_json_vs_tar", named, json, {"tar", "-tf", tarball}, [] {});
    const double directory = static_cast<double>(set.entries) * 64.0;
    const auto mib = [](double bytes) { return bytes / static_cast<double>(kMiB); };
    for (const auto& [form, command] : {std::pair{"list", list}, std::pair{"list_json", json}}) {
      const double peak = measured(command).peak;
      std::printf("cli_%s_%s_peak_mib %.1f\n", form, set.label, mib(peak));
      std::printf("cli_%s_%s_peak_per_directory %.2f\n", form, set.label, peak / directory);
    }
    std::printf("cli_tar_list_%s_peak_mib %.1f\n", set.label,
                mib(measured({"tar", "-tf", tarball}).peak));
    std::fflush(stdout);
    fs::remove_all(base);
  }
  for (const ManyEntries& set : kExtractSets) {
    const FileSet named{set.label, 0, 0, 0};
    const std::string base = work + "/" + set.label;
    fs::create_directory(base);
    const std::string archive = base + "/a.pak";
    const std::string tarball = base + "/a.tar";
    const std::string out = base + "/out";
    inChild([&] {
      writeManyPak(archive, set);
      writeManyTar(tarball, set);
    });
    const double ours = compare(
        "cli_extract_vs_tar", named, {pak, "extract", "--quiet", archive, "-C", out},
        {"tar", "-xf", tarball, "--no-same-owner", "--no-same-permissions", "-m", "-C", out},
        [&] { freshFolder(out); });
    std::printf("cli_extract_%s_us_per_entry %.1f\n", set.label, ours * 1e6 / set.entries);
    std::fflush(stdout);
    fs::remove_all(base);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setProgramName("cli_bench");
  WorkFolder work("lundrove-cli-bench-");
  // "--many-entries" first: only the archives of many entries; "--edits":
  // only the edits of a large archive.
  const bool manyOnly = argc > 1 && std::string(argv[1]) == "--many-entries";
  const bool editsOnly = argc > 1 && std::string(argv[1]) == "--edits";
  const int program = manyOnly || editsOnly ? 2 : 1;
  const std::string pak = argc > program ? argv[program] : LUNDROVE_PAK_PROGRAM;
  if (editsOnly) {
    editsAgainstTarAndZip(work.path(), pak);
    return 0;
  }
  // First, while this process is small: the peak memory of what it starts
  // begins at its own.
  manyEntries(work.path(), pak);
  if (manyOnly) {
    return 0;
  }
  for (const FileSet& set : kSets) {
    const std::string base = work.path() + "/" + set.label;
    fs::create_directory(base);
    const std::string tree = base + "/tree";
    const std::string out = base + "/out";
    const std::string archive = base + "/a.pak";
    const std::string tarball = base + "/a.tar";
    writeTree(tree, set);
    ::sync();

    compare("cli_create_vs_tar", set, {pak, "create", "--quiet", archive, "-C", tree, "."},
            {"tar", "-cf", tarball, "-C", tree, "."}, [] {});
    compare("cli_extract_vs_tar", set, {pak, "extract", "--quiet", archive, "-C", out},
            {"tar", "-xf", tarball, "--no-same-owner", "--no-same-permissions", "-m", "-C", out},
            [&] { freshFolder(out); });
    compare("cli_list_vs_tar", set, {pak, "list", archive}, {"tar", "-tf", tarball}, [] {});
    fs::remove_all(base);
  }
  oneEntryToAPipe(work.path(), pak);
  diffAgainstCmp(work.path(), pak);
  editsAgainstTarAndZip(work.path(), pak);
  return 0;
}
