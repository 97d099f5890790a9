#pragma once

// The real program on the offscreen platform, in a fresh temporary folder
// that is also the current folder and the home folder, with the GUI driver
// to answer its boxes and file dialogs.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/qt_platform.h"
#include "platform/qt/testing/gui_driver.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/shell.h"

namespace lundrove::shell::testing {

using Bytes = std::string;

struct PakFile {
  std::string name;
  Bytes data;
};

inline void putInt(Bytes& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<char>((bits >> shift) & 0xFFu));
  }
}

inline void putName(Bytes& out, const std::string& name) {
  Bytes field(56, '\0');
  field.replace(0, std::min<std::size_t>(name.size(), 56), name.substr(0, 56));
  out += field;
}

// The layout the program writes: header, directory at 12, data behind it.
inline Bytes builtPak(const std::vector<PakFile>& files) {
  Bytes out = "PACK";
  putInt(out, 12);
  putInt(out, static_cast<std::int32_t>(files.size() * 64));
  auto position = static_cast<std::int32_t>(12 + files.size() * 64);
  for (const PakFile& file : files) {
    putName(out, file.name);
    putInt(out, position);
    putInt(out, static_cast<std::int32_t>(file.data.size()));
    position += static_cast<std::int32_t>(file.data.size());
  }
  for (const PakFile& file : files) {
    out += file.data;
  }
  return out;
}

// Another tool's layout: data first, the directory at the end.
inline Bytes directoryAtEndPak(const std::vector<PakFile>& files) {
  Bytes data;
  Bytes directory;
  std::int32_t position = 12;
  for (const PakFile& file : files) {
    putName(directory, file.name);
    putInt(directory, position);
    putInt(directory, static_cast<std::int32_t>(file.data.size()));
    data += file.data;
    position += static_cast<std::int32_t>(file.data.size());
  }
  Bytes out = "PACK";
  putInt(out, position);
  putInt(out, static_cast<std::int32_t>(directory.size()));
  return out + data + directory;
}

inline std::unique_ptr<platform::Platform> makeQtPlatform() {
  static int argc = 1;
  static char name[] = "command_tests";
  static char* argv[] = {name, nullptr};
  return platform::qt::createQtPlatform(argc, argv);
}

class CommandTest : public ::testing::Test {
 public:
  void SetUp() override {
    startFolder_ = std::filesystem::current_path();
    if (const char* home = std::getenv("HOME")) {
      savedHome_ = home;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "lundrove_cmd_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    std::filesystem::current_path(folder);
    setenv("HOME", folder.c_str(), 1);
    platformLayer = makeQtPlatform();
    ASSERT_NE(platformLayer, nullptr);
    shell = std::make_unique<Shell>(*platformLayer);
    ASSERT_TRUE(startUp(*shell));
    driver = std::make_unique<platform::qt::GuiDriver>(*platformLayer);
  }

  void TearDown() override {
    driver.reset();
    shell.reset();
    platformLayer.reset();
    std::filesystem::current_path(startFolder_);
    if (savedHome_) {
      setenv("HOME", savedHome_->c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // --- Files ---

  [[nodiscard]] std::string at(const std::string& name) const { return (folder / name).string(); }

  void writeFile(const std::string& name, const Bytes& bytes) const {
    std::filesystem::create_directories((folder / name).parent_path());
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  [[nodiscard]] std::optional<Bytes> readFile(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    if (!in) {
      return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // --- Driving ---

  bool menu(std::uint32_t id) { return driver->triggerMenuItem(shell->mainWindow, id); }
  bool press(std::uint32_t id) { return driver->clickControl(shell->mainWindow, id); }

  // Opens the archive through the menu and the open dialog.
  void openThroughMenu(const std::string& name) {
    driver->answerNextFileDialog(at(name));
    ASSERT_TRUE(menu(kCmdOpenPak));
  }
  void createThroughMenu(const std::string& name) {
    driver->answerNextFileDialog(at(name));
    ASSERT_TRUE(menu(kCmdCreatePak));
  }
  void addThroughButton(const std::string& name) {
    driver->answerNextFileDialog(at(name));
    ASSERT_TRUE(press(kBtnAddFile));
  }

  // The boxes seen from the index on, as their texts.
  [[nodiscard]] std::vector<std::string> boxTexts(std::size_t from = 0) const {
    std::vector<std::string> texts;
    const auto& boxes = driver->boxesSeen();
    for (std::size_t i = from; i < boxes.size(); ++i) {
      texts.push_back(boxes[i].text);
    }
    return texts;
  }

  // Whether Close asks; a box that comes is answered "Non".
  [[nodiscard]] bool closeAsks() {
    bool asked = false;
    driver->runLater(30, [this, &asked] {
      if (driver->openBox()) {
        asked = true;
        driver->pressButton("&Non");
      }
    });
    EXPECT_TRUE(menu(kCmdClosePak));
    driver->processEvents(60);
    return asked;
  }

  // The code the message loop ends with: 0 when a quit is pending, 99 else.
  [[nodiscard]] int loopCode() {
    driver->runLater(300, [this] { platformLayer->postQuitMessage(99); });
    return platformLayer->runMessageLoop();
  }

  // --- Screen ---

  [[nodiscard]] bool editing() const {
    return shell->work.present() && platformLayer->isWindow(shell->work.list);
  }
  [[nodiscard]] std::vector<std::string> listLines() const {
    std::vector<std::string> lines;
    const int count = platformLayer->listCount(shell->work.list);
    for (int i = 0; i < count; ++i) {
      lines.push_back(platformLayer->listText(shell->work.list, i).value_or("?"));
    }
    return lines;
  }
  // The path box as a path of the system (UTF-8).
  [[nodiscard]] std::string pathBox() const {
    return platformLayer->getWindowPath(shell->work.pathBox).text;
  }
  [[nodiscard]] bool menuEnabled(std::uint32_t id) const {
    return platformLayer->menuItemState(shell->menu, id) == static_cast<int>(platform::MF_ENABLED);
  }

  // Presses "&Extraire tous les fichiers" and gives the one extract-to
  // dialog it opens; none, and a failed test, when it opens none or several.
  [[nodiscard]] platform::WindowHandle openExtractToDialog() {
    EXPECT_TRUE(press(kBtnExtractAll));
    const std::vector<platform::WindowHandle> dialogs = extractDialogs();
    EXPECT_EQ(dialogs.size(), 1u);
    return dialogs.size() == 1 ? dialogs[0] : platform::WindowHandle{};
  }
  // Types the folder (UTF-8) into an extract-to dialog and presses "&Valider".
  bool confirmExtractTo(platform::WindowHandle dialog, const std::string& utf8Folder) {
    return driver->typeText(platformLayer->dialogItem(dialog, kExtractToFolderId), utf8Folder) &&
           driver->clickControl(dialog, kExtractToConfirmId);
  }

  // The extract-to dialogs open now, found one by one.
  [[nodiscard]] std::vector<platform::WindowHandle> extractDialogs() {
    std::vector<platform::WindowHandle> found;
    for (;;) {
      const platform::WindowHandle dialog = driver->findDialog(kAppTitle);
      if (!dialog) {
        break;
      }
      found.push_back(dialog);
      platformLayer->showWindow(dialog, platform::SW_HIDE);
    }
    for (const platform::WindowHandle dialog : found) {
      platformLayer->showWindow(dialog, platform::SW_SHOWNORMAL);
    }
    return found;
  }

  std::filesystem::path folder;
  std::unique_ptr<platform::Platform> platformLayer;
  std::unique_ptr<Shell> shell;
  std::unique_ptr<platform::qt::GuiDriver> driver;

 private:
  std::filesystem::path startFolder_;
  std::optional<std::string> savedHome_;
};

}  // namespace lundrove::shell::testing
