#pragma once

#include <cstdint>
#include <string_view>

#include "display/progress_text.h"
#include "engine/progress_reporter.h"
#include "platform/platform.h"

namespace lundrove::display {

// The window class of the progress window, registered at start-up.
inline constexpr std::string_view kProgressClassName = "PACKPROGRESS";

// The small captioned window over the main window that shows the progress
// line while a copy runs. Opened by begin, closed by end.
class ProgressWindow final : public engine::ProgressReporter {
 public:
  ProgressWindow(platform::Platform& platform, ProgressText& text, platform::WindowHandle owner);
  ~ProgressWindow() override;
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // Opens the window and shows the line with `total`.
  void begin(std::uint32_t total) override;
  // Shows the line again when the bytes up to `done` reach a refresh.
  void advanceTo(std::uint32_t done) override;
  // Leaves the last line on screen for a moment, then closes the window.
  void end() override;

  [[nodiscard]] platform::WindowHandle window() const { return window_; }
  [[nodiscard]] platform::WindowHandle label() const { return label_; }

 private:
  // Makes the window and its line over the owner, replacing one still open.
  void openWindows();
  // Destroys the label, then the window, and forgets both handles.
  void destroyWindows();
  void showText();
  void repaint();

  platform::Platform& platform_;
  ProgressText& text_;
  platform::WindowHandle owner_;
  platform::WindowHandle window_;
  platform::WindowHandle label_;
};

}  // namespace lundrove::display
