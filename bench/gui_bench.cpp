// The program's windows under load, one "name value" line per figure:
// - gui_rebuild_vs_engine: the 256 MiB rebuild (64 rows of 4 MiB, half of
//   them from the open archive, half added files) with the real progress
//   window on Qt's offscreen platform, against the engine alone with a
//   reporter that shows nothing (engine time / window time; 1 is no cost).
//   The fixed 500 ms the window stays open at the end is left out of the
//   ratio and printed on its own.
// - startup_ms: from starting the built program to its first painted frame
//   (the program's LUNDROVE_REPORT_STARTUP hook), best of a few runs.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "display/progress_window.h"
#include "engine/archive_reader.h"
#include "engine/entry_edits.h"
#include "engine/entry_table.h"
#include "engine/file.h"
#include "engine/pak_format.h"
#include "engine/progress_reporter.h"
#include "engine/rebuild.h"
#include "engine/table_view.h"
#include "shell/main_window.h"
#include "shell/platform/qt/qt_platform.h"
#include "shell/shell.h"

namespace {

using namespace lundrove;
using namespace lundrove::engine;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr int kRows = 64;
constexpr std::size_t kRowBytes = 4 * kMiB;
constexpr int kRuns = 7;
constexpr int kStartupRuns = 5;

class NoTableView final : public TableView {
 public:
  void resetList() override {}
  void appendRow(std::string_view) override {}
  void replaceRow(int, std::string_view) override {}
  void select(int) override {}
  [[nodiscard]] int selectedIndex() const override { return 0; }
  void showCount(int) override {}
};

// Passes everything on and keeps apart the time of the closing pause.
class PauseTimer final : public ProgressReporter {
 public:
  explicit PauseTimer(ProgressReporter& inner) : inner_(inner) {}
  void progress(std::uint32_t code, std::uint32_t value) override {
    if (code != kProgressEnd) {
      inner_.progress(code, value);
      return;
    }
    const auto start = Clock::now();
    inner_.progress(code, value);
    pause += Clock::now() - start;
  }
  Clock::duration pause{};

 private:
  ProgressReporter& inner_;
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "gui_bench: %s\n", what.c_str());
  std::exit(1);
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void writeFiller(File& out, std::size_t size, unsigned seed) {
  std::vector<std::byte> block(kMiB);
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<std::byte>((i * 31 + seed) & 0xFFu);
  }
  for (std::size_t done = 0; done < size; done += block.size()) {
    if (out.writeAll(std::span(block).first(std::min(block.size(), size - done))) != 0) {
      fail("cannot write the bench files");
    }
  }
}

void writeArchive(const std::string& path, int rows) {
  File out;
  if (out.createExclusive(path) != 0) {
    fail("cannot create " + path);
  }
  PakHeader header;
  header.magic = kPakMagic;
  header.dirOffset = 12;
  header.dirLength = rows * 64;
  std::vector<std::byte> head;
  const HeaderBytes h = encodeHeader(header);
  head.insert(head.end(), h.begin(), h.end());
  std::int32_t position = 12 + rows * 64;
  for (int i = 0; i < rows; ++i) {
    PakDirEntry entry;
    const std::string name = "data/row" + std::to_string(i) + ".bin";
    std::copy(name.begin(), name.end(), entry.name.begin());
    entry.filePos = position;
    entry.fileLen = static_cast<std::int32_t>(kRowBytes);
    position += entry.fileLen;
    const DirEntryBytes e = encodeDirEntry(entry);
    head.insert(head.end(), e.begin(), e.end());
  }
  if (out.writeAll(head) != 0) {
    fail("cannot write " + path);
  }
  for (int i = 0; i < rows; ++i) {
    writeFiller(out, kRowBytes, static_cast<unsigned>(i));
  }
}

// The archive opened with its rows, plus the added files.
void loadTable(ArchiveState& state, const std::string& archive,
               const std::vector<std::string>& added) {
  resetArchive(state);
  NoTableView view;
  if (!checkArchive(state, archive).ok() || !loadDirectory(state, view).status.ok()) {
    fail("cannot load " + archive);
  }
  state.archivePath = archive;
  for (const std::string& path : added) {
    if (!addExternalFile(state, view, path, fs::path(path).filename().string()).ok()) {
      fail("cannot add " + path);
    }
  }
}

void benchRebuild(const std::string& folder) {
  const std::string archive = folder + "/big.pak";
  writeArchive(archive, kRows / 2);
  std::vector<std::string> added;
  for (int i = 0; i < kRows / 2; ++i) {
    added.push_back(folder + "/add" + std::to_string(i) + ".bin");
    File out;
    if (out.createExclusive(added.back()) != 0) {
      fail("cannot create " + added.back());
    }
    writeFiller(out, kRowBytes, static_cast<unsigned>(100 + i));
  }

  int argc = 1;
  char name[] = "gui_bench";
  char* argv[] = {name, nullptr};
  const auto platform = platform::createQtPlatform(argc, argv);
  shell::Shell shell(*platform);
  if (!shell::startUp(shell)) {
    fail("the main window cannot start");
  }

  std::vector<double> engineTimes;
  std::vector<double> windowTimes;
  double pause = 0;
  // The two kinds alternate which goes first, so that neither always meets
  // the other's write-back.
  const auto silentRun = [&] {
    loadTable(*shell.state, archive, added);
    SilentProgress silent;
    const auto start = Clock::now();
    if (!rebuildArchive(*shell.state, folder + "/silent.pak", silent).ok()) {
      fail("rebuild failed");
    }
    engineTimes.push_back(seconds(Clock::now() - start));
  };
  const auto windowRun = [&] {
    loadTable(*shell.state, archive, added);
    display::ProgressWindow window(*platform, shell.progressText, shell.mainWindow);
    PauseTimer timed(window);
    const auto start = Clock::now();
    if (!rebuildArchive(*shell.state, folder + "/shown.pak", timed).ok()) {
      fail("rebuild with the progress window failed");
    }
    windowTimes.push_back(seconds(Clock::now() - start - timed.pause));
    pause = seconds(timed.pause);
  };
  for (int run = 0; run < kRuns; ++run) {
    if (run % 2 == 0) {
      silentRun();
      windowRun();
    } else {
      windowRun();
      silentRun();
    }
  }
  const double engine = *std::min_element(engineTimes.begin(), engineTimes.end());
  const double shown = *std::min_element(windowTimes.begin(), windowTimes.end());
  std::printf("gui_rebuild_engine_s %.3f\n", engine);
  std::printf("gui_rebuild_window_s %.3f\n", shown);
  std::printf("gui_rebuild_closing_pause_s %.3f\n", pause);
  std::printf("gui_rebuild_vs_engine %.3f\n", engine / shown);
}

// The window's own costs, with no copy around them: opening it (begin and
// the total) and one refreshing step of 1 MiB, as the rebuild makes them.
void benchWindowCosts() {
  int argc = 1;
  char name[] = "gui_bench";
  char* argv[] = {name, nullptr};
  const auto platform = platform::createQtPlatform(argc, argv);
  shell::Shell shell(*platform);
  if (!shell::startUp(shell)) {
    fail("the main window cannot start");
  }
  constexpr std::uint32_t kSteps = 2048;  // 2 GiB in 1 MiB blocks
  display::ProgressWindow window(*platform, shell.progressText, shell.mainWindow);
  std::vector<double> openTimes;
  std::vector<double> stepTimes;
  std::vector<double> repaintTimes;
  for (int run = 0; run < kRuns; ++run) {
    const auto open = Clock::now();
    window.progress(kProgressBegin, 0);
    window.progress(kProgressSetTotal, kSteps * static_cast<std::uint32_t>(kMiB));
    openTimes.push_back(seconds(Clock::now() - open) * 1000.0);
    const auto steps = Clock::now();
    for (std::uint32_t step = 1; step <= kSteps; ++step) {
      window.progress(kProgressStepTo, step * static_cast<std::uint32_t>(kMiB));
    }
    stepTimes.push_back(seconds(Clock::now() - steps) * 1e6 / kSteps);
    // A step that comes when a repaint is due: text, then both windows drawn.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto drawn = Clock::now();
    window.progress(kProgressStepTo, (kSteps + 1) * static_cast<std::uint32_t>(kMiB));
    repaintTimes.push_back(seconds(Clock::now() - drawn) * 1000.0);
    window.progress(kProgressEnd, 0);
  }
  std::printf("progress_open_ms %.2f\n", *std::min_element(openTimes.begin(), openTimes.end()));
  std::printf("progress_block_step_us %.2f\n",
              *std::min_element(stepTimes.begin(), stepTimes.end()));
  std::printf("progress_repaint_ms %.2f\n",
              *std::min_element(repaintTimes.begin(), repaintTimes.end()));
}

// Starts the program with the start-up hook and waits for its report line.
double startupOnce() {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    fail("no pipe");
  }
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child < 0) {
    fail("cannot start the program");
  }
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    setenv("LUNDROVE_REPORT_STARTUP", "1", 1);
    execl(LUNDROVE_PROGRAM, LUNDROVE_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  std::string seen;
  char buffer[64];
  double elapsed = -1;
  for (;;) {
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    seen.append(buffer, static_cast<std::size_t>(got));
    if (seen.find("first_frame") != std::string::npos) {
      elapsed = seconds(Clock::now() - start) * 1000.0;
      break;
    }
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (elapsed < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail("the program did not report its first frame");
  }
  return elapsed;
}

void benchStartup() {
  std::vector<double> times;
  for (int run = 0; run < kStartupRuns; ++run) {
    times.push_back(startupOnce());
  }
  std::printf("startup_ms %.1f\n", *std::min_element(times.begin(), times.end()));
}

}  // namespace

int main() {
  // Qt's offscreen platform unless the caller chose one.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string pattern = (fs::temp_directory_path() / "lundrove-gui-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    fail("cannot make a temporary folder");
  }
  benchStartup();
  benchWindowCosts();
  benchRebuild(pattern);
  fs::remove_all(pattern);
  return 0;
}
