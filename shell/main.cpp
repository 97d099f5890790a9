// The program's entry point: the Qt platform layer, then start-up and the
// message loop. The platform layer reads the first word after the program's
// name as a file to open; no other word changes anything.
//
// LUNDROVE_REPORT_STARTUP (environment, for the benchmark only): when set,
// the program starts up, paints its main window once, prints the line
// "first_frame" on standard output and ends with status 0 instead of
// entering the message loop.
#include <cstdio>
#include <cstdlib>

#include "platform/qt/qt_platform.h"
#include "shell/main_window.h"

namespace {

int reportStartup(lundrove::platform::Platform& platform) {
  lundrove::shell::Shell shell(platform);
  if (!lundrove::shell::startUp(shell)) {
    return 1;
  }
  platform.updateWindow(shell.mainWindow);
  std::puts("first_frame");
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto platform = lundrove::platform::qt::createQtPlatform(argc, argv);
  if (!platform) {
    std::fputs("lundrove: l'interface graphique ne peut pas d\xC3\xA9marrer\n", stderr);
    return 1;
  }
  if (std::getenv("LUNDROVE_REPORT_STARTUP") != nullptr) {
    return reportStartup(*platform);
  }
  return lundrove::shell::runProgram(*platform);
}
