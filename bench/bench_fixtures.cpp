/*
 * Builds the inputs the benchmarks run on, timing helpers included. Bytes flow from one pattern
 * generator into plain files and archive rows; the rebuild scenario combines both, then loads them
 * into an archive state in a fixed order, the archive first and the added files after it. Most
 * failures end the process through one shared exit, so callers receive no status to test.
 */
#include "bench/bench_fixtures.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <system_error>

#include "engine/archive_reader.h"
#include "engine/entry_edits.h"
#include "engine/pak_format.h"

namespace lundrove::bench {

namespace {

namespace fs = std::filesystem;
using system::File;

// Holds the caller's pointer, not a copy, so the string passed in must outlive every later failure
// message; a literal does.
const char* programName = "bench";

}  // namespace

void setProgramName(const char* name) {
  programName = name;
}

void fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", programName, what.c_str());
  std::exit(1);
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double secondsSince(Clock::time_point start) {
  return seconds(Clock::now() - start);
}

double best(const std::vector<double>& figures) {
  return *std::min_element(figures.begin(), figures.end());
}

// The pattern repeats every 256 bytes and a full block is a multiple of that, so it runs on
// unbroken across blocks. Only the seed's low eight bits matter: 1 and 257 give the same bytes.
void writeFiller(File& out, std::size_t size, unsigned seed) {
  std::vector<std::byte> block(std::min(size, kMiB));
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<std::byte>((i * 31 + seed) & 0xFFu);
  }
  // The last write is cut to what remains: 2.5 MiB goes out as 1, 1 and 0.5 MiB. A size of zero
  // writes nothing.
  for (std::size_t done = 0; done < size; done += block.size()) {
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

void writeArchive(const std::string& path, int rows, std::size_t rowBytes) {
  File out;
  if (out.createExclusive(path) != 0) {
    fail("cannot create " + path);
  }
  constexpr auto kHeader = static_cast<std::int32_t>(engine::kHeaderSize);
  constexpr auto kRecord = static_cast<std::int32_t>(engine::kDirEntrySize);
  engine::PakHeader header;
  header.magic = engine::kPakMagic;
  header.dirOffset = kHeader;
  header.dirLength = rows * kRecord;
  std::vector<std::byte> head;
  const engine::HeaderBytes h = engine::encodeHeader(header);
  head.insert(head.end(), h.begin(), h.end());
  // Contents start right after the directory: with a 12-byte header and 64-byte records, 32 rows
  // put the first at 12 + 32 * 64 = 2060. Offsets are signed 32-bit, so the whole archive must
  // stay below 2 GiB.
  std::int32_t position = kHeader + rows * kRecord;
  for (int i = 0; i < rows; ++i) {
    engine::PakDirEntry entry;
    const std::string name = "data/row" + std::to_string(i) + ".bin";
    std::copy(name.begin(), name.end(), entry.name.begin());
    entry.filePos = position;
    entry.fileLen = static_cast<std::int32_t>(rowBytes);
    position += entry.fileLen;
    const engine::DirEntryBytes e = engine::encodeDirEntry(entry);
    head.insert(head.end(), e.begin(), e.end());
  }
  if (out.writeAll(head) != 0) {
    fail("cannot write " + path);
  }
  // Same order and sizes as the directory loop, since the recorded offsets assume contiguous rows.
  for (int i = 0; i < rows; ++i) {
    writeFiller(out, rowBytes, static_cast<unsigned>(i));
  }
}

void openArchive(engine::ArchiveState& state, const std::string& path) {
  engine::resetArchive(state);
  // The directory is loaded only once the check has passed, and the path is recorded only after
  // both succeed.
  if (!engine::checkArchive(state, path).ok() || !engine::loadDirectory(state).status.ok()) {
    fail("cannot load " + path);
  }
  state.setArchivePath(path);
}

void addFiles(engine::ArchiveState& state, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    const engine::Status added =
        engine::addExternalFile(state, path, fs::path(path).filename().string()).status;
    if (!added.ok()) {
      fail("cannot add " + path + " (failure " +
           std::to_string(static_cast<int>(added.failure().kind)) + ", error " +
           std::to_string(added.failure().osError) + ")");
    }
  }
}

RebuildScenario writeRebuildScenario(const std::string& folder) {
  RebuildScenario scenario;
  const int archiveRows = RebuildScenario::kRows / 2;
  scenario.archive = folder + "/big.pak";
  writeArchive(scenario.archive, archiveRows, RebuildScenario::kRowBytes);
  // Seeds start at 100, apart from the archive's 0 to 31, so no added file repeats a row's
  // contents.
  for (int i = 0; i < RebuildScenario::kRows - archiveRows; ++i) {
    scenario.added.push_back(folder + "/add" + std::to_string(i) + ".bin");
    writeFillerFile(scenario.added.back(), RebuildScenario::kRowBytes,
                    static_cast<unsigned>(100 + i));
  }
  return scenario;
}

void loadRebuildScenario(engine::ArchiveState& state, const RebuildScenario& scenario) {
  openArchive(state, scenario.archive);
  addFiles(state, scenario.added);
}

void removeRebuildScenario(const RebuildScenario& scenario) {
  fs::remove(scenario.archive);
  for (const std::string& path : scenario.added) {
    fs::remove(path);
  }
}

WorkFolder::WorkFolder(const std::string& prefix) {
  // mkdtemp needs the six trailing X's and overwrites them in place, hence the mutable string.
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    fail("cannot make a temporary folder");
  }
  path_ = pattern;
}

WorkFolder::~WorkFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace lundrove::bench
