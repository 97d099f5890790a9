#pragma once

// What the benchmark programs share: failing with a message, timing, filler
// files, archives of equal rows, the opened table and the 256 MiB rebuild
// scenario, all in a temporary work folder.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_table.h"
#include "system/file.h"

namespace lundrove::bench {

using Clock = std::chrono::steady_clock;

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

// The program named at the start of failure messages ("name: what").
void setProgramName(const char* name);

// Prints the failure on stderr and ends the program with status 1.
[[noreturn]] void fail(const std::string& what);

[[nodiscard]] double seconds(Clock::duration d);
[[nodiscard]] double secondsSince(Clock::time_point start);
// The smallest of the figures of several runs (at least one).
[[nodiscard]] double best(const std::vector<double>& figures);

// Appends `size` bytes of a pattern to `out`, 1 MiB at a time so that the
// set-up does not dominate the peak memory figure.
void writeFiller(system::File& out, std::size_t size, unsigned seed);

// A new file of `size` pattern bytes.
void writeFillerFile(const std::string& path, std::size_t size, unsigned seed);

// An archive of `rows` rows "data/rowN.bin" of `rowBytes` bytes each,
// directory at 12, row N filled with seed N.
void writeArchive(const std::string& path, int rows, std::size_t rowBytes);

// Resets `state` and opens the archive at `path` into it.
void openArchive(engine::ArchiveState& state, const std::string& path);

// Adds each file to the table under its file name.
void addFiles(engine::ArchiveState& state, const std::vector<std::string>& paths);

// The rebuild of 256 MiB: 64 rows of 4 MiB, half "@" rows of an archive on
// disk and half added files.
struct RebuildScenario {
  static constexpr int kRows = 64;
  static constexpr std::size_t kRowBytes = 4 * kMiB;

  std::string archive;             // the archive's half
  std::vector<std::string> added;  // the added half

  [[nodiscard]] static double mib() {
    return static_cast<double>(kRows * kRowBytes) / static_cast<double>(kMiB);
  }
};

// Writes the scenario's files in `folder`: "big.pak", then "add0.bin"...
[[nodiscard]] RebuildScenario writeRebuildScenario(const std::string& folder);

// Opens the scenario's archive into `state` and adds its files.
void loadRebuildScenario(engine::ArchiveState& state, const RebuildScenario& scenario);

// Removes the scenario's files.
void removeRebuildScenario(const RebuildScenario& scenario);

// A fresh temporary folder "<prefix>XXXXXX", removed with what it holds.
class WorkFolder {
 public:
  explicit WorkFolder(const std::string& prefix);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace lundrove::bench
