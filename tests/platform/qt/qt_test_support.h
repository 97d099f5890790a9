/*
 * Builds the ground that the Qt tests stand on. A test creates windows through the fixture, acts
 * on them through the driver or the platform, and then reads the recorded messages back by kind.
 * The class registered in SetUp must exist before makeWindow is called, and the working folder is
 * put back in TearDown because file dialogs and tests change it.
 */
#pragma once

// A fresh Qt platform and driver per test, a window class whose procedure
// records every message, and a temporary folder the test may use.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/testing/gui_driver.h"
#include "tests/platform/test_windows.h"

namespace lundrove::platform::qt {

struct Message {
  WindowHandle window;
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

// The arguments are static because QApplication keeps referring to argc and argv for as long as it
// lives.
inline std::unique_ptr<Platform> makeQtPlatform() {
  static int argc = 1;
  static char name[] = "platform_qt_tests";
  static char* argv[] = {name, nullptr};
  return createQtPlatform(argc, argv);
}

class QtPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startFolder_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "lundrove_qt_XXXXXX").string();
    // mkdtemp creates the folder and writes its final name over the X's in place, so the string is
    // the folder's path from here on.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    WindowClass windowClass;
    windowClass.name = "TESTWINDOW";
    windowClass.style = CS_DBLCLKS;
    windowClass.procedure = recorder();
    ASSERT_TRUE(platform->registerClass(windowClass));
  }

  void TearDown() override {
    // Leaves the temporary folder before it is deleted; a failed deletion is ignored and does not
    // fail the test.
    std::filesystem::current_path(startFolder_);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  WindowProcedure recorder() {
    return [this](WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                  std::intptr_t lParam) -> std::intptr_t {
      messages.push_back({window, message, wParam, lParam});
      return 0;
    };
  }

  // The messages of one kind, in order.
  std::vector<Message> received(std::uint32_t message) const {
    std::vector<Message> out;
    for (const Message& m : messages) {
      if (m.message == message)
        out.push_back(m);
    }
    return out;
  }

  WindowHandle makeWindow(std::uint32_t style = WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX,
                          int width = 486, int height = 400, WindowHandle owner = {}) {
    return platform->createWindow(testWindowParams("TESTWINDOW", style, width, height, owner));
  }

  WindowHandle makeControl(WindowHandle parent, const char* className, std::uint32_t style,
                           std::uint32_t id = 0, const std::string& text = {},
                           std::uint32_t exStyle = 0) {
    return platform->createWindow(testControlParams(parent, className, style, id, text, exStyle));
  }

  // Must stay declared before the driver, which is built from it: members are initialised in order
  // of declaration and destroyed in reverse.
  std::unique_ptr<Platform> platform = makeQtPlatform();
  GuiDriver driver{*platform};
  std::vector<Message> messages;
  std::filesystem::path folder;

 private:
  std::filesystem::path startFolder_;
};

}  // namespace lundrove::platform::qt
