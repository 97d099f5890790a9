// Throughput of the rebuild and the extraction against plain copies of the
// same bytes. Makes its files in a fresh temporary folder, removes them at
// the end and prints one "name value" line per figure.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive_reader.h"
#include "engine/block_copy.h"
#include "engine/entry_edits.h"
#include "engine/entry_table.h"
#include "engine/extraction.h"
#include "engine/file.h"
#include "engine/pak_format.h"
#include "engine/rebuild.h"
#include "engine/table_view.h"

namespace {

using namespace lundrove::engine;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr int kRebuildRows = 64;
constexpr std::size_t kRebuildRowBytes = 4 * kMiB;  // 64 rows: 256 MiB
constexpr int kSmallRows = 8000;
constexpr std::size_t kSmallRowBytes = 4096;
// Each measurement is repeated this often and the fastest run is the one reported.
constexpr int kRuns = 5;

// The engine's load and add calls need a view; this one discards what they report, so no display
// work enters the measured times.
class NoTableView final : public TableView {
 public:
  void resetList() override {}
  void appendRow(std::string_view) override {}
  void replaceRow(int, std::string_view) override {}
  void select(int) override {}
  [[nodiscard]] int selectedIndex() const override { return 0; }
  void showCount(int) override {}
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "engine_bench: %s\n", what.c_str());
  std::exit(1);
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Appends `size` bytes of a pattern to `out`, 1 MiB at a time so that the
// set-up does not dominate the peak memory figure.
void writeFiller(File& out, std::size_t size, unsigned seed) {
  // Files smaller than 1 MiB get a block of their own size and a single write. A size of 0 gives
  // an empty block, and the write loop is then skipped.
  std::vector<std::byte> block(std::min(size, kMiB));
  for (std::size_t i = 0; i < block.size(); ++i) {
    // The seed shifts where the 256-byte pattern starts, so rows with neighbouring seeds differ in
    // content.
    block[i] = static_cast<std::byte>((i * 31 + seed) & 0xFFu);
  }
  for (std::size_t done = 0; done < size; done += block.size()) {
    // The final write takes only the remaining bytes, so the file ends at exactly `size` even when
    // that is no multiple of the block.
    if (out.writeAll(std::span(block).first(std::min(block.size(), size - done))) != 0) {
      fail("cannot write the bench files");
    }
  }
}

void writeFillerFile(const std::string& path, std::size_t size, unsigned seed) {
  File out;
  if (out.createExclusive(path) != 0) {
    fail("cannot create " + path);
  }
  writeFiller(out, size, seed);
}

// An archive of `rows` rows of `rowBytes` bytes each, directory at 12.
void writeArchive(const std::string& path, int rows, std::size_t rowBytes) {
  File out;
  if (out.createExclusive(path) != 0) {
    fail("cannot create " + path);
  }
  PakHeader header;
  header.magic = kPakMagic;
  header.dirOffset = 12;
  // Each directory record takes 64 bytes, so 8000 rows need 512000 bytes.
  header.dirLength = rows * 64;
  std::vector<std::byte> head;
  const HeaderBytes h = encodeHeader(header);
  head.insert(head.end(), h.begin(), h.end());
  // The first row begins behind header and directory: at 512012 for 8000 rows. plainSmallCopies
  // computes the same offset itself, so a change of layout here must be made there too.
  std::int32_t position = 12 + rows * 64;
  for (int i = 0; i < rows; ++i) {
    PakDirEntry entry;
    const std::string name = "data/row" + std::to_string(i) + ".bin";
    // Copied without a length check, so the name must fit the field; "data/row7999.bin" takes 16
    // characters.
    std::copy(name.begin(), name.end(), entry.name.begin());
    entry.filePos = position;
    entry.fileLen = static_cast<std::int32_t>(rowBytes);
    // The running offset is a signed 32-bit value. The larger archive here, 32 rows of 4 MiB, ends
    // at 134219788, well within its range.
    position += entry.fileLen;
    const DirEntryBytes e = encodeDirEntry(entry);
    head.insert(head.end(), e.begin(), e.end());
  }
  if (out.writeAll(head) != 0) {
    fail("cannot write " + path);
  }
  for (int i = 0; i < rows; ++i) {
    // Rows are written in the order of their records, each seeded with its index, so every filePos
    // points at its own data.
    writeFiller(out, rowBytes, static_cast<unsigned>(i));
  }
}

std::unique_ptr<ArchiveState> openState(const std::string& path) {
  // The state lives on the heap and a fresh one is made per call, so nothing carries over from one
  // run to the next.
  auto state = std::make_unique<ArchiveState>();
  resetArchive(*state);
  NoTableView view;
  // Short-circuiting matters: the directory is loaded only after the check has accepted the file.
  if (!checkArchive(*state, path).ok() || !loadDirectory(*state, view).status.ok()) {
    fail("cannot load " + path);
  }
  state->archivePath = path;
  return state;
}

// 1 MiB blocks from `from` to a new file at `to`, synced like the rebuild.
void plainCopy(const std::string& from, const std::string& to) {
  File in;
  File out;
  std::error_code ec;
  // The output of the previous run has the same name, and createExclusive needs a new file. The
  // removal falls inside the time measured by the caller.
  fs::remove(to, ec);
  if (in.openRead(from) != 0 || out.createExclusive(to) != 0) {
    fail("plain copy cannot open its files");
  }
  std::vector<std::byte> block(kMiB);
  for (std::uint64_t offset = 0;; offset += kMiB) {
    const IoResult r = in.readAt(offset, block);
    // Only the bytes actually read are written, so a short last block does not pad the copy.
    if (r.osError != 0 || out.writeAll(std::span(block).first(r.bytes)) != 0) {
      fail("plain copy failed");
    }
    // A short read marks the end of the file. A source that is an exact multiple of 1 MiB takes
    // one more read of 0 bytes: 257 reads for 256 MiB.
    if (r.bytes < block.size()) {
      break;
    }
  }
  // Syncs the data first and then the folder that holds the new name, so the measured time
  // includes reaching the disk and not just the cache.
  if (out.sync() != 0 || syncFolder(fs::path(to).parent_path().string()) != 0) {
    fail("plain copy cannot sync");
  }
}

double best(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

// Measures a plain copy and a rebuild of the same number of bytes in turn, so that both meet
// similar machine conditions, and compares their best runs.
void benchRebuild(const std::string& folder) {
  const int archiveRows = kRebuildRows / 2;
  const std::string archive = folder + "/big.pak";
  writeArchive(archive, archiveRows, kRebuildRowBytes);
  std::vector<std::string> added;
  // The archive supplies 32 rows and these files the other 32; the subtraction keeps the total at
  // kRebuildRows even if that were odd.
  for (int i = 0; i < kRebuildRows - archiveRows; ++i) {
    added.push_back(folder + "/add" + std::to_string(i) + ".bin");
    writeFillerFile(added.back(), kRebuildRowBytes, static_cast<unsigned>(100 + i));
  }
  const double mib =
      static_cast<double>(kRebuildRows * kRebuildRowBytes) / static_cast<double>(kMiB);

  // The plain copy moves one file of the same size.
  const std::string plainSource = folder + "/plain.bin";
  writeFillerFile(plainSource, kRebuildRows * kRebuildRowBytes, 7);
  std::vector<double> plainTimes;
  std::vector<double> rebuildTimes;
  for (int run = 0; run < kRuns; ++run) {
    const auto plainStart = Clock::now();
    plainCopy(plainSource, folder + "/plain.out");
    plainTimes.push_back(secondsSince(plainStart));

    // Loading the archive and adding the files happen before the rebuild clock starts, so only
    // rebuildArchive itself is timed.
    auto state = openState(archive);
    NoTableView view;
    for (const std::string& path : added) {
      if (!addExternalFile(*state, view, path, fs::path(path).filename().string()).ok()) {
        fail("cannot add " + path);
      }
    }
    SilentProgress progress;
    const auto rebuildStart = Clock::now();
    if (!rebuildArchive(*state, folder + "/rebuilt.pak", progress).ok()) {
      fail("rebuild failed");
    }
    rebuildTimes.push_back(secondsSince(rebuildStart));
  }
  // The shortest time gives the highest rate: 256 MiB in 0.5 s is 512 MiB/s.
  const double plainRate = mib / best(plainTimes);
  const double rebuildRate = mib / best(rebuildTimes);
  std::printf("plain_copy_mib_s %.1f\n", plainRate);
  std::printf("rebuild_mib_s %.1f\n", rebuildRate);
  // Above 1 means the rebuild moved its bytes faster than the plain copy.
  std::printf("rebuild_vs_copy %.3f\n", rebuildRate / plainRate);
  for (const char* name : {"/big.pak", "/plain.bin", "/plain.out", "/rebuilt.pak"}) {
    fs::remove(folder + name);
  }
  for (const std::string& path : added) {
    fs::remove(path);
  }
}

// Open, write, close each of the files, reading their bytes from the archive.
void plainSmallCopies(const std::string& archive, const std::string& outFolder) {
  File in;
  if (in.openRead(archive) != 0) {
    fail("cannot open " + archive);
  }
  std::vector<std::byte> block(kSmallRowBytes);
  for (int i = 0; i < kSmallRows; ++i) {
    // Finds a row by arithmetic alone, without reading the directory: row 2 starts at 512012 + 2 *
    // 4096 = 520204.
    const std::uint64_t offset =
        12 + kSmallRows * 64 + static_cast<std::uint64_t>(i) * kSmallRowBytes;
    const IoResult r = in.readAt(offset, block);
    File out;
    // The checks run in order, so a file is created only after its row was read, and written only
    // after it was created.
    if (r.osError != 0 ||
        out.createExclusive(outFolder + "/row" + std::to_string(i) + ".bin") != 0 ||
        out.writeAll(std::span(block).first(r.bytes)) != 0) {
      fail("plain small copy failed");
    }
  }
}

// Each run times three things separately: the plain copies, the loading of the archive, and the
// extraction from the table just loaded.
void benchSmallFiles(const std::string& folder) {
  const std::string archive = folder + "/small.pak";
  writeArchive(archive, kSmallRows, kSmallRowBytes);

  std::vector<double> loadTimes;
  std::vector<double> plainTimes;
  std::vector<double> extractTimes;
  for (int run = 0; run < kRuns; ++run) {
    // Folders numbered by run give both contenders an empty target each time.
    const std::string plainFolder = folder + "/plain" + std::to_string(run);
    const std::string extractFolder = folder + "/extract" + std::to_string(run);
    fs::create_directory(plainFolder);
    fs::create_directory(extractFolder);

    const auto plainStart = Clock::now();
    plainSmallCopies(archive, plainFolder);
    plainTimes.push_back(secondsSince(plainStart));

    const auto loadStart = Clock::now();
    // The load time covers allocating and resetting the state as well as reading the directory.
    auto state = openState(archive);
    loadTimes.push_back(secondsSince(loadStart));

    SilentProgress progress;
    const auto extractStart = Clock::now();
    const ExtractionReport report = extractAll(*state, extractFolder + "/", progress);
    extractTimes.push_back(secondsSince(extractStart));
    // The rates below divide kSmallRows by the time, so a run that wrote fewer files must not
    // count.
    if (!report.ok() || report.filesWritten != kSmallRows) {
      fail("extraction failed");
    }
    // Removal comes after the clocks have been read and adds nothing to the figures.
    fs::remove_all(plainFolder);
    fs::remove_all(extractFolder);
  }
  // Dividing by a double keeps the fraction: 8000 files in 0.4 s is 20000 files per second.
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
  std::string pattern = (fs::temp_directory_path() / "lundrove-bench-XXXXXX").string();
  // mkdtemp fills in the X's within the string itself, so the folder name can be taken from it
  // only after this call.
  if (mkdtemp(pattern.data()) == nullptr) {
    fail("cannot make a temporary folder");
  }
  const std::string folder = pattern;
  benchRebuild(folder);
  benchSmallFiles(folder);
  fs::remove_all(folder);

  rusage usage{};
  // The peak covers the whole process, both benchmarks and their set-up included. Linux reports
  // ru_maxrss in KiB, so dividing by 1024 gives MiB.
  getrusage(RUSAGE_SELF, &usage);
  std::printf("table_mib %.1f\n",
              static_cast<double>(sizeof(ArchiveState)) / static_cast<double>(kMiB));
  std::printf("peak_rss_mib %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
