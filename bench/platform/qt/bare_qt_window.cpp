// The yardstick of the program's start-up: the barest Qt window, a
// QApplication and one QWidget of the main window's size, shown and painted
// once the way the program paints its first frame (pending events without
// user input, then a synchronous repaint). It then prints "first_frame" and
// ends with status 0, as the program does with LUNDROVE_REPORT_STARTUP set.
#include <QApplication>
#include <QEventLoop>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(480, 360);
  window.setWindowTitle(QStringLiteral("Bare"));
  window.show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  window.repaint();
  std::puts("first_frame");
  std::fflush(stdout);
  return 0;
}
