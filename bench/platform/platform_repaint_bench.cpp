// The platform layer's repaint pacing under a copy's refresh rate: how many
// repaints are asked for, how many are carried out, and what one request
// costs. Prints one `name value` line per figure.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/testing/gui_driver.h"

using namespace lundrove::platform;
using namespace lundrove::platform::qt;

// Creates a visible window with a static label inside it, then for two seconds changes the label's
// text and asks for an update of the parent as fast as the loop can run. The driver counts the
// paints of the parent, so the gap between requests and paints per second shows how many requests
// share one paint.
int main(int argc, char** argv) {
  // Set before the platform is created, because Qt picks its platform plugin at start-up; the
  // final 0 keeps a value the caller already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  auto platform = createQtPlatform(argc, argv);
  GuiDriver driver(*platform);
  WindowClass progressClass;
  progressClass.name = "PACKPROGRESS";
  progressClass.style = CS_DBLCLKS;
  progressClass.background = LTGRAY_BRUSH;
  if (!platform->registerClass(progressClass))
    return 1;
  WindowParams params;
  params.className = "PACKPROGRESS";
  params.text = "Lundrove Version 1.0";
  params.style = WS_VISIBLE | WS_CAPTION;
  params.width = 300;
  params.height = 70;
  const WindowHandle window = platform->createWindow(params);
  // Cleared so that the parent's size and caption style do not carry over to the label.
  params = {};
  params.className = "STATIC";
  params.style = WS_CHILD | WS_VISIBLE;
  params.x = 40;
  params.y = 15;
  params.width = 250;
  params.height = 13;
  params.parent = window;
  const WindowHandle label = platform->createWindow(params);
  platform->setDefaultGuiFont(label);
  driver.countPaints(window);

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto length = std::chrono::seconds(2);
  long requests = 0;
  // The request number makes each text differ from the last. The literal is split after \xE9
  // because the "c" that follows is a hex digit and would be read as part of the escape.
  while (Clock::now() - start < length) {
    (void)platform->setWindowText(label,
                                  "Blocks \xE9"
                                  "crits: " +
                                      std::to_string(requests));
    platform->updateWindow(window);
    ++requests;
  }
  platform->sleep(0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("repaint_requests_per_second %.0f\n", static_cast<double>(requests) / seconds);
  std::printf("paint_events_per_second %.1f\n", driver.paintCount(window) / seconds);
  // 500000 requests in 2 s would print 4.00.
  std::printf("microseconds_per_request %.2f\n", seconds * 1e6 / static_cast<double>(requests));
  return 0;
}
