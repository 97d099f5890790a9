// Throughput of the rebuild and the extraction against plain copies of the
// same bytes. Makes its files in a fresh temporary folder, removes them at
// the end and prints one "name value" line per figure.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_fixtures.h"
#include "engine/entry_table.h"
#include "engine/extraction.h"
#include "engine/file.h"
#include "engine/pak_format.h"
#include "engine/progress_reporter.h"
#include "engine/rebuild.h"

namespace {

using namespace lundrove::engine;
using namespace lundrove::bench;
namespace fs = std::filesystem;

constexpr int kSmallRows = 8000;
constexpr std::size_t kSmallRowBytes = 4096;
constexpr int kRuns = 5;

// A fresh table with the archive at `path` opened (the load figure times all
// of it, the allocation included).
std::unique_ptr<ArchiveState> openState(const std::string& path) {
  auto state = std::make_unique<ArchiveState>();
  openArchive(*state, path);
  return state;
}

// 1 MiB blocks from `from` to a new file at `to`, synced like the rebuild.
void plainCopy(const std::string& from, const std::string& to) {
  File in;
  File out;
  std::error_code ec;
  fs::remove(to, ec);
  if (in.openRead(from) != 0 || out.createExclusive(to) != 0) {
    fail("plain copy cannot open its files");
  }
  std::vector<std::byte> block(kMiB);
  for (std::uint64_t offset = 0;; offset += kMiB) {
    const IoResult r = in.readAt(offset, block);
    if (r.osError != 0 || out.writeAll(std::span(block).first(r.bytes)) != 0) {
      fail("plain copy failed");
    }
    if (r.bytes < block.size()) {
      break;
    }
  }
  Folder folder;
  if (out.sync() != 0 || folder.open(fs::path(to).parent_path().string()) != 0 ||
      folder.sync() != 0) {
    fail("plain copy cannot sync");
  }
}

void benchRebuild(const std::string& folder) {
  const RebuildScenario scenario = writeRebuildScenario(folder);
  const double mib = RebuildScenario::mib();

  // The plain copy moves one file of the same size.
  const std::string plainSource = folder + "/plain.bin";
  writeFillerFile(plainSource, RebuildScenario::kRows * RebuildScenario::kRowBytes, 7);
  std::vector<double> plainTimes;
  std::vector<double> rebuildTimes;
  for (int run = 0; run < kRuns; ++run) {
    const auto plainStart = Clock::now();
    plainCopy(plainSource, folder + "/plain.out");
    plainTimes.push_back(secondsSince(plainStart));

    auto state = std::make_unique<ArchiveState>();
    loadRebuildScenario(*state, scenario);
    SilentProgress progress;
    const auto rebuildStart = Clock::now();
    if (!rebuildArchive(*state, folder + "/rebuilt.pak", progress).ok()) {
      fail("rebuild failed");
    }
    rebuildTimes.push_back(secondsSince(rebuildStart));
  }
  const double plainRate = mib / best(plainTimes);
  const double rebuildRate = mib / best(rebuildTimes);
  std::printf("plain_copy_mib_s %.1f\n", plainRate);
  std::printf("rebuild_mib_s %.1f\n", rebuildRate);
  std::printf("rebuild_vs_copy %.3f\n", rebuildRate / plainRate);
  for (const char* name : {"/plain.bin", "/plain.out", "/rebuilt.pak"}) {
    fs::remove(folder + name);
  }
  removeRebuildScenario(scenario);
}

// Open, write, close each of the files, reading their bytes from the archive.
void plainSmallCopies(const std::string& archive, const std::string& outFolder) {
  File in;
  if (in.openRead(archive) != 0) {
    fail("cannot open " + archive);
  }
  std::vector<std::byte> block(kSmallRowBytes);
  for (int i = 0; i < kSmallRows; ++i) {
    const std::uint64_t offset =
        kHeaderSize + kSmallRows * kDirEntrySize + static_cast<std::uint64_t>(i) * kSmallRowBytes;
    const IoResult r = in.readAt(offset, block);
    File out;
    if (r.osError != 0 ||
        out.createExclusive(outFolder + "/row" + std::to_string(i) + ".bin") != 0 ||
        out.writeAll(std::span(block).first(r.bytes)) != 0) {
      fail("plain small copy failed");
    }
  }
}

void benchSmallFiles(const std::string& folder) {
  const std::string archive = folder + "/small.pak";
  writeArchive(archive, kSmallRows, kSmallRowBytes);

  std::vector<double> loadTimes;
  std::vector<double> plainTimes;
  std::vector<double> extractTimes;
  for (int run = 0; run < kRuns; ++run) {
    const std::string plainFolder = folder + "/plain" + std::to_string(run);
    const std::string extractFolder = folder + "/extract" + std::to_string(run);
    fs::create_directory(plainFolder);
    fs::create_directory(extractFolder);

    const auto plainStart = Clock::now();
    plainSmallCopies(archive, plainFolder);
    plainTimes.push_back(secondsSince(plainStart));

    const auto loadStart = Clock::now();
    auto state = openState(archive);
    loadTimes.push_back(secondsSince(loadStart));

    SilentProgress progress;
    const auto extractStart = Clock::now();
    const ExtractionReport report = extractAll(*state, extractFolder + "/", progress);
    extractTimes.push_back(secondsSince(extractStart));
    if (!report.ok() || report.filesWritten != kSmallRows) {
      fail("extraction failed");
    }
    fs::remove_all(plainFolder);
    fs::remove_all(extractFolder);
  }
  const double plainRate = kSmallRows / best(plainTimes);
  const double extractRate = kSmallRows / best(extractTimes);
  std::printf("plain_small_copy_files_s %.0f\n", plainRate);
  std::printf("extract_all_files_s %.0f\n", extractRate);
  std::printf("extract_all_vs_copy %.3f\n", extractRate / plainRate);
  std::printf("load_8000_ms %.2f\n", best(loadTimes) * 1000.0);
  fs::remove(archive);
}

}  // namespace

int main() {
  setProgramName("engine_bench");
  {
    const WorkFolder folder("lundrove-bench-");
    benchRebuild(folder.path());
    benchSmallFiles(folder.path());
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("table_mib %.1f\n",
              static_cast<double>(sizeof(ArchiveState)) / static_cast<double>(kMiB));
  std::printf("peak_rss_mib %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
