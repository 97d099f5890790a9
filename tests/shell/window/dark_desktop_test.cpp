// The program under a dark desktop theme: the theme's palette is what the
// application starts with, and every text must keep the contrast of the
// classic look over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "display/progress_text.h"
#include "display/progress_window.h"
#include "engine/progress_reporter.h"
#include "shell/extract_to_dialog.h"
#include "shell/messages.h"
#include "tests/shell/window/window_test_support.h"

namespace lundrove::shell {
namespace {

double luminance(std::uint32_t rgb) {
  const auto channel = [](std::uint32_t value) {
    const double c = static_cast<double>(value & 0xFFu) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

double contrast(std::uint32_t a, std::uint32_t b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text with its background in a grabbed part: the
// background is the commonest colour, the text the colour farthest from it.
double textContrast(const platform::qt::ClientPixels& grab) {
  std::map<std::uint32_t, int> counts;
  for (const std::uint32_t pixel : grab.rgb) {
    ++counts[pixel];
  }
  if (counts.empty()) {
    return 0.0;
  }
  const std::uint32_t background =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  double best = 1.0;
  for (const auto& [pixel, count] : counts) {
    best = std::max(best, contrast(pixel, background));
  }
  return best;
}

// Black text on the classic grey face reaches 11.6 : 1; anti-aliasing keeps
// well above this.
constexpr double kClassicContrast = 7.0;

class DarkDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      // Any platform starts the application; the theme's palette then
      // stands before the program's own is made.
      std::unique_ptr<platform::Platform> first = makeWindowTestPlatform();
      platform::qt::GuiDriver(*first).forceDarkDesktopPalette();
    }
    platformLayer = makeWindowTestPlatform();
    driver = std::make_unique<platform::qt::GuiDriver>(*platformLayer);
    shell = std::make_unique<Shell>(*platformLayer);
    ASSERT_TRUE(startUp(*shell));
    driver->processEvents(20);
  }

  std::unique_ptr<platform::Platform> platformLayer;
  std::unique_ptr<platform::qt::GuiDriver> driver;
  std::unique_ptr<Shell> shell;
};

TEST_F(DarkDesktopTest, EveryTextKeepsTheContrastOfTheClassicLook) {
  // The "Fichier" menu, with enabled and grayed items.
  ASSERT_TRUE(driver->openMenuPopup(shell->mainWindow, 0));
  EXPECT_GE(textContrast(driver->grabOpenMenu()), kClassicContrast) << "menu";
  driver->closeMenus();

  // A box and the About box.
  for (const bool about : {false, true}) {
    double shown = 0.0;
    driver->answerNextBox("OK", [&] {
      driver->processEvents(20);
      shown = textContrast(driver->grabOpenBoxText());
    });
    if (about) {
      showAbout(*shell);
    } else {
      showNoFiles(*shell);
    }
    EXPECT_GE(shown, kClassicContrast) << (about ? "about box" : "error box");
  }

  // A file dialog: its captions and its file list.
  double caption = 0.0;
  double files = 0.0;
  driver->cancelNextFileDialog([&] {
    driver->processEvents(100);
    caption = textContrast(driver->grabFileDialogPart("fileNameLabel"));
    files = textContrast(driver->grabFileDialogPart("treeView"));
  });
  EXPECT_TRUE(driver->triggerMenuItem(shell->mainWindow, kCmdOpenPak));
  EXPECT_GE(caption, kClassicContrast) << "file dialog caption";
  EXPECT_GE(files, kClassicContrast) << "file dialog list";

  // The progress window and the extract-to dialog, which paint their own face.
  display::ProgressText text;
  display::ProgressWindow progress(*platformLayer, text, shell->mainWindow);
  progress.begin(12345);
  platformLayer->sleep(0);
  EXPECT_GE(textContrast(driver->grabClient(progress.window())), kClassicContrast)
      << "progress window";

  const platform::WindowHandle dialog = showExtractToDialog(*shell);
  ASSERT_TRUE(dialog);
  driver->processEvents(20);
  const platform::qt::ClientPixels label =
      driver->grabClient(platformLayer->dialogItem(dialog, kExtractToLabelId));
  EXPECT_GE(textContrast(label), kClassicContrast) << "extract-to dialog";
}

}  // namespace
}  // namespace lundrove::shell
