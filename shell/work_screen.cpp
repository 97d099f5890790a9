#include "shell/work_screen.h"

#include <cstddef>

#include "display/file_counter.h"

namespace lundrove::shell {
namespace {

using namespace platform;

struct ButtonLayout {
  std::uint32_t id;
  std::string_view text;
  int y;
};

// Top to bottom; 102 and 103 are not used.
constexpr std::array<ButtonLayout, kWorkButtonCount> kButtons{{
    {kBtnBuildPak,
     "&Cr\xE9"
     "er le fichier PAK",
     28},
    {kBtnAddFile, "&Ajouter un fichier...", 60},
    {kBtnNotes, "Notes personnelles", 92},
    {kBtnDeleteFile, "&Supprimer le fichier...", 124},
    {kBtnClearAll, "&Effacer tous les fichiers", 156},
    {kBtnExtractOne, "&Extraire le fichier", 188},
    {kBtnExtractAll, "&Extraire tous les fichiers", 220},
}};
constexpr int kListHeight = 263;
constexpr std::string_view kPathBoxName = "Fichier Pak";
constexpr std::string_view kFileListName = "Fichiers du Pak";
constexpr int kButtonX = 312;
constexpr int kButtonWidth = 160;
constexpr int kButtonHeight = 25;

display::FileCounter counterOf(Shell& shell) {
  return display::FileCounter{shell.platform, shell.counterCells, shell.digits};
}

// Creates one child of the main window, shows it and gives it the font.
WindowHandle createControl(Shell& shell, WindowParams params) {
  params.parent = shell.mainWindow;
  const WindowHandle control = shell.platform.createWindow(params);
  shell.platform.showWindow(control, SW_SHOWNORMAL);
  shell.platform.setDefaultGuiFont(control);
  return control;
}

// Every work-screen control in teardown order: path box, list, buttons top
// to bottom.
std::array<WindowHandle, kWorkButtonCount + 2> controlsOf(const WorkScreen& work) {
  std::array<WindowHandle, kWorkButtonCount + 2> controls{};
  controls[0] = work.pathBox;
  controls[1] = work.list;
  for (std::size_t i = 0; i < kWorkButtonCount; ++i) {
    controls[i + 2] = work.buttons[i];
  }
  return controls;
}

void removeControls(Shell& shell) {
  const auto controls = controlsOf(shell.work);
  for (const WindowHandle control : controls) {
    shell.platform.showWindow(control, SW_HIDE);
  }
  for (const WindowHandle control : controls) {
    shell.platform.destroyWindow(control);
  }
  shell.work = WorkScreen{};
}

}  // namespace

void createWorkScreen(Shell& shell) {
  // A second create without a close first replaces the controls rather than
  // stacking a second set on the first. The counter is left as it is.
  if (shell.work.present() || shell.work.pathBox) {
    removeControls(shell);
  }

  WindowParams pathBox;
  pathBox.exStyle = WS_EX_CLIENTEDGE;
  pathBox.className = "EDIT";
  pathBox.style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
  pathBox.x = 7;
  pathBox.y = 28;
  pathBox.width = 292;
  pathBox.height = 20;
  shell.work.pathBox = createControl(shell, pathBox);
  // The captions are drawn in the background picture: screen readers get
  // them as the controls' names.
  shell.platform.setAccessibleName(shell.work.pathBox, kPathBoxName);

  WindowParams list;
  list.exStyle = WS_EX_CLIENTEDGE;
  list.className = "LISTBOX";
  list.style = WS_CHILD | WS_VISIBLE | WS_VSCROLL;
  list.x = 7;
  list.y = 74;
  list.width = 292;
  // 270 on a system whose list boxes snap to whole lines, which ends them
  // above the file-count row; this list does not snap, so it stops at 337
  // itself and leaves the count and its caption visible.
  list.height = kListHeight;
  list.id = kFileListId;
  shell.work.list = createControl(shell, list);
  shell.platform.setAccessibleName(shell.work.list, kFileListName);

  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    WindowParams button;
    button.className = "BUTTON";
    button.text = std::string(kButtons[i].text);
    button.style = WS_CHILD | WS_VISIBLE;
    button.x = kButtonX;
    button.y = kButtons[i].y;
    button.width = kButtonWidth;
    button.height = kButtonHeight;
    button.id = kButtons[i].id;
    shell.work.buttons[i] = createControl(shell, button);
  }
  shell.platform.setFocus(shell.work.buttons[0]);
}

void teardownWorkScreen(Shell& shell) {
  removeControls(shell);
  counterOf(shell).blankCounter();
}

PathBoxText pathBoxText(const Shell& shell) {
  const TextResult read = shell.platform.getWindowPath(shell.work.pathBox);
  switch (read.status) {
    case TextStatus::Ok:
      return {read.text, true};
    case TextStatus::NotRepresentable:
    case TextStatus::TooLong:
      return {{}, false};
    case TextStatus::NoWindow:
      break;
  }
  return {};
}

}  // namespace lundrove::shell
