#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/progress_text.h"
#include "engine/entry_table.h"
#include "platform/platform.h"
#include "system/file.h"

namespace lundrove::shell {

inline constexpr std::string_view kAppTitle = "Lundrove Version 1.0";

// The most rows the window lists: an archive of more is not opened, and no
// file is added to a table that holds this many.
inline constexpr int kMaxRows = 8000;

// Resources of the program.
inline constexpr std::uint16_t kIconId = 500;
inline constexpr std::uint16_t kMenuId = 501;  // also the menu's accelerator table
inline constexpr std::uint16_t kExtractToDialogId = 400;

// Menu commands.
inline constexpr std::uint32_t kCmdCreatePak = 502;
inline constexpr std::uint32_t kCmdOpenPak = 503;
inline constexpr std::uint32_t kCmdClosePak = 504;
inline constexpr std::uint32_t kCmdQuit = 505;
inline constexpr std::uint32_t kCmdAbout = 506;

// Work-screen buttons and the file list.
inline constexpr std::uint32_t kBtnBuildPak = 100;
inline constexpr std::uint32_t kBtnAddFile = 101;
inline constexpr std::uint32_t kBtnNotes = 104;
inline constexpr std::uint32_t kBtnDeleteFile = 105;
inline constexpr std::uint32_t kBtnClearAll = 106;
inline constexpr std::uint32_t kBtnExtractOne = 107;
inline constexpr std::uint32_t kBtnExtractAll = 108;
inline constexpr std::uint32_t kFileListId = 109;

// Controls of the extract-to dialog.
inline constexpr std::uint32_t kExtractToLabelId = 401;
inline constexpr std::uint32_t kExtractToConfirmId = 402;
inline constexpr std::uint32_t kExtractToCancelId = 403;
inline constexpr std::uint32_t kExtractToFolderId = 404;

inline constexpr std::size_t kWorkButtonCount = 7;

// The controls of the work screen; all none while no archive is open.
struct WorkScreen {
  platform::WindowHandle pathBox;
  platform::WindowHandle list;
  std::array<platform::WindowHandle, kWorkButtonCount> buttons{};  // top to bottom
  [[nodiscard]] bool present() const { return static_cast<bool>(list); }
};

// Everything the program keeps for its whole run: the archive being edited,
// the progress line and the handles made at start-up. One per run; tests
// make a fresh one.
struct Shell {
  explicit Shell(platform::Platform& platformLayer)
      : platform(platformLayer), state(std::make_unique<engine::ArchiveState>()) {}

  platform::Platform& platform;
  std::unique_ptr<engine::ArchiveState> state;
  // The archive file as this program opened or last wrote it; none while
  // the archive is new. A build over it first checks that no other program
  // changed it meanwhile.
  std::optional<system::FileStamp> archiveStamp;
  display::ProgressText progressText;

  platform::IconHandle icon;
  platform::MenuHandle menu;
  platform::AcceleratorHandle keys;  // the menu's keys, same number as the menu
  platform::WindowHandle mainWindow;
  platform::WindowHandle background;
  platform::BitmapHandle intro;   // splash picture
  platform::BitmapHandle intro2;  // work background
  std::array<platform::BitmapHandle, 10> digits{};
  std::array<platform::WindowHandle, 4> counterCells{};  // thousands first
  WorkScreen work;
};

}  // namespace lundrove::shell
