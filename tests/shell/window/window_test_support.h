#pragma once

// A fresh Qt platform, driver and started-up program per test, and the
// reference pictures read from the artwork the resource script embeds.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/testing/gui_driver.h"
#include "platform/res/resource_templates.h"
#include "shell/main_window.h"
#include "shell/shell.h"

namespace lundrove::shell {

inline std::unique_ptr<platform::Platform> makeWindowTestPlatform() {
  static int argc = 1;
  static char name[] = "window_tests";
  static char* argv[] = {name, nullptr};
  return platform::qt::createQtPlatform(argc, argv);
}

// A picture of the artwork folder (a .bmp file: 14-byte file header, then
// the same DIB the resource holds), decoded to 0xRRGGBB pixels.
inline platform::res::Bitmap artPicture(const std::string& fileName) {
  std::ifstream in(std::string(LUNDROVE_ART_DIR) + "/" + fileName, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  constexpr std::size_t kFileHeader = 14;
  if (bytes.size() <= kFileHeader) {
    ADD_FAILURE() << "cannot read " << fileName;
    return {};
  }
  const auto dib = std::as_bytes(std::span(bytes)).subspan(kFileHeader);
  std::optional<platform::res::Bitmap> bitmap = platform::res::decodeDib(dib);
  if (!bitmap) {
    ADD_FAILURE() << "cannot decode " << fileName;
    return {};
  }
  return *bitmap;
}

// How many pixels of `grab` in the rectangle at (x, y) differ from `picture`.
inline int differingPixels(const platform::qt::ClientPixels& grab,
                           const platform::res::Bitmap& picture, int x, int y) {
  int differing = 0;
  for (int row = 0; row < picture.height; ++row) {
    for (int column = 0; column < picture.width; ++column) {
      const std::uint32_t expected =
          picture.rgb[static_cast<std::size_t>(row * picture.width + column)];
      if (x + column >= grab.width || y + row >= grab.height ||
          grab.at(x + column, y + row) != expected) {
        ++differing;
      }
    }
  }
  return differing;
}

class StartedProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(startUp(shell)); }

  [[nodiscard]] platform::qt::ClientPixels grabMain() {
    driver.processEvents(0);
    return driver.grabClient(shell.mainWindow);
  }

  std::unique_ptr<platform::Platform> platform = makeWindowTestPlatform();
  platform::qt::GuiDriver driver{*platform};
  Shell shell{*platform};
};

}  // namespace lundrove::shell
