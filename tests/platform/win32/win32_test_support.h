#pragma once

// A fresh Win32 platform per test on the program's own resources, a window
// class whose procedure records every message, a temporary folder, and a
// way to act from inside the loop of a box or dialog that is open.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_platform.h"

namespace lundrove::platform::win32 {

struct Message {
  WindowHandle window;
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

// Calls `attempt` every 20 ms from whatever message loop runs (a box's, a
// file dialog's, the program's) until it returns true; gives up after about
// ten seconds so that a test fails instead of hanging.
void whileOpen(std::function<bool()> attempt);
// Whether every attempt given to whileOpen has succeeded.
[[nodiscard]] bool allAttemptsDone();

// The visible top-level dialog window (class "#32770") with this caption.
[[nodiscard]] HWND findDialogWindow(const std::wstring& caption);
// The text of a dialog's control as the system shows it.
[[nodiscard]] std::wstring itemText(HWND dialog, int id);
// Presses a push button as a click would.
void pressButton(HWND dialog, int id);

class Win32PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  WindowProcedure recorder();
  // The messages of one kind, in order.
  [[nodiscard]] std::vector<Message> received(std::uint32_t message) const;

  WindowHandle makeWindow(std::uint32_t style = WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX,
                          int width = 486, int height = 400, WindowHandle owner = {});
  WindowHandle makeControl(WindowHandle parent, const char* className, std::uint32_t style,
                           std::uint32_t id = 0, const std::string& text = {},
                           std::uint32_t exStyle = 0);

  std::unique_ptr<Platform> platform = createWin32Platform();
  Win32Platform& backend = static_cast<Win32Platform&>(*platform);
  std::vector<Message> messages;
  std::filesystem::path folder;

 private:
  std::filesystem::path startFolder_;
};

}  // namespace lundrove::platform::win32
