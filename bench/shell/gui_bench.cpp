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

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_fixtures.h"
#include "display/progress_window.h"
#include "engine/entry_table.h"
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
constexpr int kStartupRuns = 5;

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

void benchRebuild(const std::string& folder) {
  const RebuildScenario scenario = writeRebuildScenario(folder);
  StartedShell started;
  shell::Shell& shell = started.shell;

  std::vector<double> engineTimes;
  std::vector<double> windowTimes;
  double pause = 0;
  // The two kinds alternate which goes first, so that neither always meets
  // the other's write-back.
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
  for (int run = 0; run < kRuns; ++run) {
    if (run % 2 == 0) {
      silentRun();
      windowRun();
    } else {
      windowRun();
      silentRun();
    }
  }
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
  std::printf("startup_ms %.1f\n", best(times));
}

}  // namespace

int main() {
  setProgramName("gui_bench");
  // Qt's offscreen platform unless the caller chose one.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const WorkFolder folder("lundrove-gui-bench-");
  benchStartup();
  benchWindowCosts();
  benchRebuild(folder.path());
  return 0;
}
