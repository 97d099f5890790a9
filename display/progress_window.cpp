#include "display/progress_window.h"

#include <optional>
#include <string>

namespace lundrove::display {
namespace {

constexpr std::string_view kCaption = "Lundrove Version 1.0";
// 93 and 165 centre a 300 x 70 window on the 486 x 400 main window.
constexpr int kOffsetX = 93;
constexpr int kOffsetY = 165;
constexpr int kWidth = 300;
constexpr int kHeight = 70;
constexpr int kLabelX = 40;
constexpr int kLabelY = 15;
// 250 where the default GUI font's digits are 6 pixels wide; this platform's
// are 7, so the label runs on to the client area's right edge (294 - 40):
// at 250 a line with two ten-digit numbers would break before its total
// and show no total at all.
constexpr int kLabelWidth = 254;
constexpr int kLabelHeight = 13;
// What a screen reader calls the line; the line itself is its value.
constexpr std::string_view kLabelName = "Progression";
// How long the last line stays on screen before the window closes.
constexpr std::uint32_t kClosingPauseMs = 500;

}  // namespace

ProgressWindow::ProgressWindow(platform::Platform& platform, ProgressText& text,
                               platform::WindowHandle owner)
    : platform_(platform), text_(text), owner_(owner) {}

ProgressWindow::~ProgressWindow() {
  // An operation that left early must not leave its window behind; there is
  // nothing left to show, so no pause.
  if (window_ || label_) {
    destroyWindows();
  }
}

void ProgressWindow::begin(std::uint32_t total) {
  openWindows();
  text_.setTotal(total);
  showText();
  repaint();
}

void ProgressWindow::openWindows() {
  if (window_) {
    // Begin twice without an end: keep one window only.
    destroyWindows();
  }
  const std::optional<platform::Rect> frame = platform_.getWindowRect(owner_);
  const platform::Rect origin = frame.value_or(platform::Rect{});

  platform::WindowParams window;
  window.className = std::string(kProgressClassName);
  window.text = std::string(kCaption);
  window.style = platform::WS_VISIBLE | platform::WS_CAPTION;
  // Kept over the main window, with no taskbar entry of its own.
  window.exStyle = platform::WS_EX_TOOLWINDOW;
  window.x = origin.left + kOffsetX;
  window.y = origin.top + kOffsetY;
  window.width = kWidth;
  window.height = kHeight;
  window.parent = owner_;
  window_ = platform_.createWindow(window);

  platform::WindowParams label;
  label.className = "STATIC";
  label.style = platform::WS_CHILD | platform::WS_VISIBLE;
  label.x = kLabelX;
  label.y = kLabelY;
  label.width = kLabelWidth;
  label.height = kLabelHeight;
  label.parent = window_;
  label_ = platform_.createWindow(label);
  platform_.setAccessibleName(label_, kLabelName);
  platform_.showWindow(label_, platform::SW_SHOWNORMAL);
  platform_.setDefaultGuiFont(label_);
  repaint();
}

void ProgressWindow::advanceTo(std::uint32_t done) {
  if (!text_.stepTo(done)) {
    return;  // most steps: no window call at all
  }
  showText();
  repaint();
}

void ProgressWindow::end() {
  // The pause carries out any repaint the pacing held back, so the latest
  // line is on screen for the whole pause.
  platform_.sleep(kClosingPauseMs);
  destroyWindows();
}

void ProgressWindow::destroyWindows() {
  platform_.destroyWindow(label_);
  platform_.destroyWindow(window_);
  label_ = {};
  window_ = {};
}

void ProgressWindow::showText() {
  (void)platform_.setWindowText(label_, text_.text());
  (void)platform_.setAccessibleValue(label_, text_.text());
}

void ProgressWindow::repaint() {
  // Paced by the platform: a repaint that comes too soon waits for the next
  // one that is due, or for the closing pause.
  platform_.updateWindow(owner_);
  platform_.updateWindow(window_);
}

}  // namespace lundrove::display
