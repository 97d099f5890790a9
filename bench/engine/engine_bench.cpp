// The engine against the tools a user would pick instead, run as processes
// on the same files in one interleaved run (see paired_rounds.h):
// - build from files: adding every file to a new table and building the
//   archive, against `cat` of the files into one file + `sync` of that file
//   and its folder;
// - extract all: against `tar -xf` of a tar of the same files (owner,
//   permissions and times not restored) and against `cp -r` of the files;
// - rebuild of one large row: rebuilding its archive under a new name,
//   against `cp` of the archive + `sync`.
// Workloads: 8000 files of 4 KiB, 200 of 1 MiB, one of 1 GiB and 8000 of
// game-like sizes. Each comparison is printed as "name median low high" of
// the per-round ratios their time / ours (above 1: the engine is faster).
// Usage: lundrove_bench [rounds] [workload...]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_fixtures.h"
#include "bench/engine/paired_rounds.h"
#include "bench/engine/tool_process.h"
#include "engine/entry_table.h"
#include "engine/extraction.h"
#include "engine/progress_reporter.h"
#include "engine/rebuild.h"
#include "system/file.h"

namespace {

using namespace lundrove::engine;
using namespace lundrove::bench;
namespace fs = std::filesystem;

constexpr int kDefaultRounds = 7;
constexpr std::size_t kKiB = 1024;

// A set of files of given sizes.
struct Workload {
  std::string name;
  std::vector<std::size_t> sizes;
};

std::vector<Workload> workloads() {
  std::vector<Workload> all;
  all.push_back({"small", std::vector<std::size_t>(8000, 4 * kKiB)});
  all.push_back({"medium", std::vector<std::size_t>(200, kMiB)});
  all.push_back({"large", std::vector<std::size_t>(1, 1024 * kMiB)});
  // Game data: mostly files of 1 to 50 KiB, one in 333 of 1 to 10 MiB
  // (about 330 MiB in all), from a fixed sequence.
  Workload game{"game", {}};
  std::uint32_t seed = 12345;
  for (int i = 0; i < 8000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t r = (seed >> 8) & 0xFFFFFFu;
    game.sizes.push_back(i % 333 == 166 ? kMiB + r % (9 * kMiB) : kKiB + r % (49 * kKiB));
  }
  all.push_back(std::move(game));
  return all;
}

std::uint64_t totalBytes(const Workload& w) {
  std::uint64_t total = 0;
  for (const std::size_t s : w.sizes) {
    total += s;
  }
  return total;
}

// The files of one workload on disk: the sources, an archive of them (made
// by the engine) and a tar of them.
struct WorkloadFiles {
  std::string folder;
  std::string sourceFolder;
  std::vector<std::string> sources;
  std::string archive;
  std::string tar;
  std::string output;        // a built or rebuilt archive, or a copy
  std::string outputFolder;  // an extraction
};

// Adds the files to `state`, a fresh table, and builds the archive `out`.
void buildFrom(ArchiveState& state, const std::vector<std::string>& paths, const std::string& out) {
  addFiles(state, paths);
  SilentProgress progress;
  if (!rebuildArchive(state, out, progress).ok()) {
    fail("build failed");
  }
}

WorkloadFiles writeWorkload(const Workload& w, const std::string& root) {
  WorkloadFiles f;
  f.folder = root + "/" + w.name;
  f.sourceFolder = f.folder + "/src";
  fs::create_directories(f.sourceFolder);
  char name[32];
  for (std::size_t i = 0; i < w.sizes.size(); ++i) {
    std::snprintf(name, sizeof name, "/f%04zu.bin", i);
    f.sources.push_back(f.sourceFolder + name);
    writeFillerFile(f.sources.back(), w.sizes[i], static_cast<unsigned>(i));
  }
  f.archive = f.folder + "/rows.pak";
  auto state = std::make_unique<ArchiveState>();
  buildFrom(*state, f.sources, f.archive);
  f.tar = f.folder + "/rows.tar";
  runTool({"tar", "-cf", f.tar, "-C", f.sourceFolder, "."});
  f.output = f.folder + "/out.bin";
  f.outputFolder = f.folder + "/out";
  return f;
}

// Reads every input of the workload, so that each round starts with them in
// the cache.
void readInputs(const WorkloadFiles& f) {
  std::vector<std::byte> block(kMiB);
  auto readAll = [&block](const std::string& path) {
    lundrove::system::File in;
    if (in.openRead(path) != 0) {
      fail("cannot read " + path);
    }
    for (std::uint64_t offset = 0;; offset += block.size()) {
      const lundrove::system::IoResult r = in.readAt(offset, block);
      if (r.osError != 0) {
        fail("cannot read " + path);
      }
      if (r.bytes < block.size()) {
        break;
      }
    }
  };
  for (const std::string& s : f.sources) {
    readAll(s);
  }
  readAll(f.archive);
  readAll(f.tar);
}

void removeQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

void makeFolder(const std::string& path) {
  if (!fs::create_directory(path)) {
    fail("cannot make " + path);
  }
}

void printRatio(const RoundTimes& times, const std::string& figure, const std::string& tool,
                const std::string& ours) {
  printSpread(figure, spreadOf(pairRatios(times, tool, ours)), 3);
}

void benchWorkload(const Workload& w, const std::string& root, int rounds) {
  const WorkloadFiles f = writeWorkload(w, root);
  auto state = std::make_unique<ArchiveState>();
  const std::string& out = f.output;
  const std::string& outFolder = f.outputFolder;
  auto removeOutput = [&out] { removeQuietly(out); };
  auto removeOutputFolder = [&outFolder] { removeQuietly(outFolder); };
  auto makeOutputFolder = [&outFolder] { makeFolder(outFolder); };

  std::vector<std::string> catCommand{"cat"};
  catCommand.insert(catCommand.end(), f.sources.begin(), f.sources.end());
  std::vector<Contender> contenders;
  contenders.push_back({"ours_build", [&] { state = std::make_unique<ArchiveState>(); },
                        [&] { buildFrom(*state, f.sources, out); }, removeOutput});
  contenders.push_back({"cat_sync",
                        {},
                        [&] {
                          runTool(catCommand, out);
                          runTool({"sync", out, f.folder});
                        },
                        removeOutput});
  contenders.push_back(
      {"ours_extract",
       [&] {
         openArchive(*state, f.archive);
         makeOutputFolder();
       },
       [&] {
         SilentProgress progress;
         const ExtractionReport report = extractAll(*state, outFolder + "/", progress);
         if (!report.ok() || report.filesWritten != static_cast<int>(w.sizes.size())) {
           const Failure first = report.failures.empty() ? Failure{} : report.failures.front();
           fail("extraction failed: " + std::to_string(report.filesWritten) + " written, row " +
                std::to_string(first.row) + " error " + std::to_string(first.osError) + " " +
                first.path);
         }
       },
       removeOutputFolder});
  contenders.push_back({"tar_x", makeOutputFolder,
                        [&] {
                          runTool({"tar", "-xf", f.tar, "-C", outFolder, "--no-same-owner",
                                   "--no-same-permissions", "-m"});
                        },
                        removeOutputFolder});
  contenders.push_back({"cp_r", makeOutputFolder,
                        [&] {
                          runTool({"cp", "-r", f.sourceFolder + "/.", outFolder});
                        },
                        removeOutputFolder});
  const bool oneRow = w.sizes.size() == 1;
  if (oneRow) {
    contenders.push_back({"ours_rebuild", [&] { openArchive(*state, f.archive); },
                          [&] {
                            SilentProgress progress;
                            if (!rebuildArchive(*state, out, progress).ok()) {
                              fail("rebuild failed");
                            }
                          },
                          removeOutput});
    contenders.push_back({"cp_sync",
                          {},
                          [&] {
                            runTool({"cp", f.archive, out});
                            runTool({"sync", out, f.folder});
                          },
                          removeOutput});
  }

  const RoundTimes times = runRounds(contenders, rounds, [&f] { readInputs(f); });

  const std::string& n = w.name;
  std::printf("%s_files %zu\n", n.c_str(), w.sizes.size());
  std::printf("%s_mib %.1f\n", n.c_str(),
              static_cast<double>(totalBytes(w)) / static_cast<double>(kMiB));
  printRatio(times, n + "_build_vs_cat", "cat_sync", "ours_build");
  printRatio(times, n + "_extract_vs_tar", "tar_x", "ours_extract");
  printRatio(times, n + "_extract_vs_cp", "cp_r", "ours_extract");
  if (oneRow) {
    printRatio(times, n + "_rebuild_vs_cp", "cp_sync", "ours_rebuild");
  }
  for (const std::string& name : times.names) {
    std::vector<double> ms;
    for (const double s : times.of(name)) {
      ms.push_back(s * 1000.0);
    }
    printSpread(n + "_" + name + "_ms", spreadOf(ms), 1);
  }
  if (n == "small") {
    std::vector<double> rates;
    for (const double s : times.of("ours_extract")) {
      rates.push_back(static_cast<double>(w.sizes.size()) / s);
    }
    printSpread("extract_all_files_s", spreadOf(rates), 0);
    std::vector<double> loads;
    for (int i = 0; i < rounds; ++i) {
      const auto start = Clock::now();
      openArchive(*state, f.archive);
      loads.push_back(secondsSince(start) * 1000.0);
    }
    printSpread("load_8000_ms", spreadOf(loads), 2);
  }
  std::fflush(stdout);
  state.reset();
  removeQuietly(f.folder);
}

}  // namespace

int main(int argc, char** argv) {
  setProgramName("engine_bench");
  const int rounds = argc > 1 ? std::atoi(argv[1]) : kDefaultRounds;
  if (rounds < 1) {
    fail("usage: lundrove_bench [rounds] [workload...]");
  }
  std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);
  {
    const WorkFolder folder("lundrove-bench-");
    for (const Workload& w : workloads()) {
      if (chosen.empty() || std::find(chosen.begin(), chosen.end(), w.name) != chosen.end()) {
        benchWorkload(w, folder.path(), rounds);
      }
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // A row of the table, the source path of an added file aside.
  std::printf("table_row_bytes %zu\n", sizeof(EntryRow));
  std::printf("peak_rss_mib %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
