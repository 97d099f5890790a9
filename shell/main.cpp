// The program's entry point: the options --help and --version, then the
// system's platform layer (Win32 on Windows, Qt elsewhere), start-up and the
// message loop. Any other first word that begins with "-" is refused before
// a window is made; the platform layer reads any other as a file to open. No
// later word changes anything.
//
// LUNDROVE_REPORT_STARTUP (environment, for the benchmark only): when set,
// the program starts up, paints its main window once, prints the line
// "first_frame" on standard output and ends with status 0 instead of
// entering the message loop.
#include <cstdio>
#include <cstdlib>
#include <memory>

#if defined(_WIN32)
#include "platform/win32/win32_platform.h"
#else
#include "platform/qt/qt_platform.h"
#endif
#include "shell/command_line.h"
#include "shell/main_window.h"

namespace {

// The one place that names a backend.
std::unique_ptr<lundrove::platform::Platform> makePlatform([[maybe_unused]] int& argc,
                                                           [[maybe_unused]] char** argv) {
#if defined(_WIN32)
  return lundrove::platform::win32::createWin32Platform();
#else
  return lundrove::platform::qt::createQtPlatform(argc, argv);
#endif
}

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
  if (const int status = lundrove::shell::answerStartWord(argc, argv); status >= 0) {
    return status;
  }
  auto platform = makePlatform(argc, argv);
  if (!platform) {
    std::fputs("lundrove: l'interface graphique ne peut pas d\xC3\xA9marrer\n", stderr);
    return 1;
  }
  if (std::getenv("LUNDROVE_REPORT_STARTUP") != nullptr) {
    return reportStartup(*platform);
  }
  return lundrove::shell::runProgram(*platform);
}
