// The program's windows under load, one "name value" line per figure:
// - gui_rebuild_vs_engine: the 256 MiB rebuild (64 rows of 4 MiB, half of
//   them from the open archive, half added files) with the real progress
//   window on Qt's offscreen platform, against the engine alone with a
//   reporter that shows nothing (engine time / window time; 1 is no cost).
//   The fixed 500 ms the window stays open at the end is left out of the
//   ratio and printed on its own.
// - gui_extract_all_vs_engine: the window's extract-all of 8000 rows of
//   4 KiB into a new folder with the real progress window, against the
//   engine alone (engine time / window time, the closing pause left out);
//   gui_reextract_all_window_s the same extract-all again over the files
//   the last one wrote, with the window (alone with "extract-all").
// - startup_*: the built program's start-up to its first painted frame (its
//   LUNDROVE_REPORT_STARTUP hook) against the barest window of the same
//   toolkit, on Qt's offscreen platform, on the X server when there is one,
//   and lundrove.exe under Wine when the Windows build is there (see
//   startup_rounds.h for the lines).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_fixtures.h"
#include "bench/shell/startup_rounds.h"
#include "display/progress_window.h"
#include "engine/entry_table.h"
#include "engine/extraction.h"
#include "engine/progress_reporter.h"
#include "engine/rebuild.h"
#include "platform/qt/qt_platform.h"
#include "shell/main_window.h"
#include "shell/shell.h"

namespace {

using namespace lundrove;
using namespace lundrove::engine;
using namespace lundrove::bench;

constexpr int kRuns = 7;
constexpr int kStartupRounds = 41;

// Passes everything on and keeps apart the time of the closing pause.
class PauseTimer final : public ProgressReporter {
 public:
  explicit PauseTimer(ProgressReporter& inner) : inner_(inner) {}
  void begin(std::uint32_t total) override { inner_.begin(total); }
  void advanceTo(std::uint32_t done) override { inner_.advanceTo(done); }
  void end() override {
    const auto start = Clock::now();
    inner_.end();
    pause += Clock::now() - start;
  }
  Clock::duration pause{};

 private:
  ProgressReporter& inner_;
};

// The Qt platform with the main window started, as the program starts it.
struct StartedShell {
  StartedShell() {
    if (!lundrove::shell::startUp(shell)) {
      fail("the main window cannot start");
    }
  }

  // Qt keeps the argument count and list for the platform's whole life.
  int argc = 1;
  char name[10] = "gui_bench";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<lundrove::platform::Platform> platform =
      lundrove::platform::qt::createQtPlatform(argc, argv);
  lundrove::shell::Shell shell{*platform};
};

// Runs each of the two kinds kRuns times, alternating which goes first, so
// that neither always meets the other's write-back.
template <typename SilentRun, typename WindowRun>
void alternately(const SilentRun& silentRun, const WindowRun& windowRun) {
  for (int run = 0; run < kRuns; ++run) {
    if (run % 2 == 0) {
      silentRun();
      windowRun();
    } else {
      windowRun();
      silentRun();
    }
  }
}

void benchRebuild(const std::string& folder) {
  const RebuildScenario scenario = writeRebuildScenario(folder);
  StartedShell started;
  shell::Shell& shell = started.shell;

  std::vector<double> engineTimes;
  std::vector<double> windowTimes;
  double pause = 0;
  const auto silentRun = [&] {
    loadRebuildScenario(*shell.state, scenario);
    SilentProgress silent;
    const auto start = Clock::now();
    if (!rebuildArchive(*shell.state, folder + "/silent.pak", silent).ok()) {
      fail("rebuild failed");
    }
    engineTimes.push_back(seconds(Clock::now() - start));
  };
  const auto windowRun = [&] {
    loadRebuildScenario(*shell.state, scenario);
    display::ProgressWindow window(*started.platform, shell.progressText, shell.mainWindow);
    PauseTimer timed(window);
    const auto start = Clock::now();
    if (!rebuildArchive(*shell.state, folder + "/shown.pak", timed).ok()) {
      fail("rebuild with the progress window failed");
    }
    windowTimes.push_back(seconds(Clock::now() - start - timed.pause));
    pause = seconds(timed.pause);
  };
  alternately(silentRun, windowRun);
  const double engine = best(engineTimes);
  const double shown = best(windowTimes);
  std::printf("gui_rebuild_engine_s %.3f\n", engine);
  std::printf("gui_rebuild_window_s %.3f\n", shown);
  std::printf("gui_rebuild_closing_pause_s %.3f\n", pause);
  std::printf("gui_rebuild_vs_engine %.3f\n", engine / shown);
}

// The window's own costs, with no copy around them: opening it (begin and
// the total) and one refreshing step of 1 MiB, as the rebuild makes them.
void benchWindowCosts() {
  StartedShell started;
  shell::Shell& shell = started.shell;
  constexpr std::uint32_t kSteps = 2048;  // 2 GiB in 1 MiB blocks
  display::ProgressWindow window(*started.platform, shell.progressText, shell.mainWindow);
  std::vector<double> openTimes;
  std::vector<double> stepTimes;
  std::vector<double> repaintTimes;
  for (int run = 0; run < kRuns; ++run) {
    const auto open = Clock::now();
    window.begin(kSteps * static_cast<std::uint32_t>(kMiB));
    openTimes.push_back(seconds(Clock::now() - open) * 1000.0);
    const auto steps = Clock::now();
    for (std::uint32_t step = 1; step <= kSteps; ++step) {
      window.advanceTo(step * static_cast<std::uint32_t>(kMiB));
    }
    stepTimes.push_back(seconds(Clock::now() - steps) * 1e6 / kSteps);
    // A step that comes when a repaint is due: text, then both windows drawn.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto drawn = Clock::now();
    window.advanceTo((kSteps + 1) * static_cast<std::uint32_t>(kMiB));
    repaintTimes.push_back(seconds(Clock::now() - drawn) * 1000.0);
    window.end();
  }
  std::printf("progress_open_ms %.2f\n", best(openTimes));
  std::printf("progress_block_step_us %.2f\n", best(stepTimes));
  std::printf("progress_repaint_ms %.2f\n", best(repaintTimes));
}

// The settings the program's start-up is compared in: Qt's offscreen
// platform always, the X server's when there is one.
std::vector<std::string> qtPlatforms() {
  std::vector<std::string> platforms{"offscreen"};
  if (std::getenv("DISPLAY") != nullptr) {
    platforms.emplace_back("xcb");
  }
  return platforms;
}

void benchExtractAll(const std::string& folder) {
  const std::string archive = folder + "/small.pak";
  writeArchive(archive, 8000, 4096);
  StartedShell started;
  shell::Shell& shell = started.shell;
  openArchive(*shell.state, archive);

  std::vector<double> engineTimes;
  std::vector<double> windowTimes;
  std::vector<double> againTimes;
  int outputs = 0;
  const auto extractInto = [&](const std::string& out, ProgressReporter& reporter) {
    std::filesystem::create_directory(out);
    const auto start = Clock::now();
    if (!extractAll(*shell.state, out, reporter).ok()) {
      fail("extract-all failed");
    }
    return seconds(Clock::now() - start);
  };
  const auto silentRun = [&] {
    SilentProgress silent;
    engineTimes.push_back(extractInto(folder + "/out" + std::to_string(outputs++), silent));
  };
  const auto windowRun = [&] {
    const std::string out = folder + "/out" + std::to_string(outputs++);
    for (std::vector<double>* times : {&windowTimes, &againTimes}) {
      display::ProgressWindow window(*started.platform, shell.progressText, shell.mainWindow);
      PauseTimer timed(window);
      times->push_back(extractInto(out, timed) - seconds(timed.pause));
    }
  };
  alternately(silentRun, windowRun);
  const double engine = best(engineTimes);
  const double shown = best(windowTimes);
  std::printf("gui_extract_all_engine_s %.3f\n", engine);
  std::printf("gui_extract_all_window_s %.3f\n", shown);
  std::printf("gui_extract_all_vs_engine %.3f\n", engine / shown);
  std::printf("gui_reextract_all_window_s %.3f\n", best(againTimes));
}

void benchQtStartup() {
  for (const std::string& qpa : qtPlatforms()) {
    const std::vector<Starter> starters{
        {"ours", {LUNDROVE_PROGRAM}, {{"QT_QPA_PLATFORM", qpa}, {"LUNDROVE_REPORT_STARTUP", "1"}}},
        {"bare_qt", {LUNDROVE_BARE_QT_WINDOW}, {{"QT_QPA_PLATFORM", qpa}}}};
    printStartupComparison(qpa, starters, startupRounds(starters, kStartupRounds));
  }
}

// lundrove.exe against the bare Win32 window, both under Wine in the Windows
// build's own prefix (the one its tests use), on the X server.
void benchWineStartup(const std::string& windowsBuild) {
  const std::string program = windowsBuild + "/shell/lundrove.exe";
  const std::string bare = windowsBuild + "/bench/bare_win32_window.exe";
  if (std::getenv("DISPLAY") == nullptr) {
    std::puts("startup_wine skipped: no X server (DISPLAY)");
    return;
  }
  if (access(program.c_str(), X_OK) != 0 || access(bare.c_str(), R_OK) != 0) {
    std::printf("startup_wine skipped: no %s and %s (build the windows preset)\n", program.c_str(),
                bare.c_str());
    return;
  }
  // The prefix made and a server kept running, outside the timed runs.
  const std::string warm =
      "bash '" LUNDROVE_SOURCE_DIR "/tests/wine/run.sh' '" + bare + "' >/dev/null";
  if (std::system(warm.c_str()) != 0) {
    fail("Wine does not run the bare window");
  }
  const std::vector<std::pair<std::string, std::string>> wine{
      {"WINEPREFIX", windowsBuild + "/wineprefix"},
      {"WINEDEBUG", "-all"},
      {"WINEDLLOVERRIDES", "mscoree,mshtml="},
      {"WINEARCH", "win64"}};
  auto ours = wine;
  ours.emplace_back("LUNDROVE_REPORT_STARTUP", "1");
  const std::vector<Starter> starters{{"ours", {"wine", program}, ours},
                                      {"bare_win32", {"wine", bare}, wine}};
  printStartupComparison("wine", starters, startupRounds(starters, kStartupRounds));
}

}  // namespace

// gui_bench [startup] [--windows-build FOLDER]: with "startup", the start-up
// comparisons only. The Windows build is looked for in build/windows of the
// source tree unless named.
int main(int argc, char** argv) {
  setProgramName("gui_bench");
  bool startupOnly = false;
  bool extractOnly = false;
  std::string windowsBuild = LUNDROVE_SOURCE_DIR "/build/windows";
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    if (word == "startup") {
      startupOnly = true;
    } else if (word == "extract-all") {
      extractOnly = true;
    } else if (word == "--windows-build" && k + 1 < argc) {
      windowsBuild = argv[++k];
    } else {
      fail("usage: gui_bench [startup | extract-all] [--windows-build FOLDER]");
    }
  }
  if (!extractOnly) {
    benchQtStartup();
    benchWineStartup(windowsBuild);
  }
  if (startupOnly) {
    return 0;
  }
  // Qt's offscreen platform unless the caller chose one.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const WorkFolder folder("lundrove-gui-bench-");
  if (!extractOnly) {
    benchWindowCosts();
    benchRebuild(folder.path());
  }
  benchExtractAll(folder.path());
  return 0;
}
