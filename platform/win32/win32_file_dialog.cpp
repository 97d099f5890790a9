// The open and save file dialogs of the Win32 backend: the system's common
// dialogs, with the caller's title, filter, flags and default extension.
#include <string>
#include <vector>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"
#include "system/file_title.h"

namespace lundrove::platform::win32 {
namespace {

// Room for far more than the 259 characters a path may have, so that a
// longer choice comes back and is refused in words rather than failing.
constexpr std::size_t kFileBufferLength = 4096;

std::wstring currentFolder() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) {
    return {};
  }
  std::wstring folder(length, L'\0');
  const DWORD written = GetCurrentDirectoryW(length, folder.data());
  folder.resize(written < length ? written : 0);
  return folder;
}

// The filter as the system reads it: description, pattern, each ended by a
// NUL, and one more NUL after the last pair.
std::wstring filterOf(const FileDialogRequest& request) {
  std::wstring filter = toWide(request.filterDescription);
  filter.push_back(L'\0');
  filter += toWide(request.filterPattern);
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  return filter;
}

}  // namespace

FileDialogResult Win32Platform::getOpenFileName(const FileDialogRequest& request) {
  return runFileDialog(request, false);
}

FileDialogResult Win32Platform::getSaveFileName(const FileDialogRequest& request) {
  return runFileDialog(request, true);
}

FileDialogResult Win32Platform::runFileDialog(const FileDialogRequest& request, bool save) {
  const std::wstring title = toWide(request.title);
  const std::wstring filter = filterOf(request);
  const std::wstring extension = toWide(request.defaultExtension);
  std::vector<wchar_t> file(kFileBufferLength, L'\0');

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = hwnd(request.owner);
  dialog.hInstance = instance_;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = request.flags;
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();

  // The dialog may move the current folder while the user browses; where
  // it ends is set below, the same way whatever the system does.
  const std::wstring folderBefore = currentFolder();
  if (quitPending_) {
    return {};  // the program is ending: no dialog opens
  }
  BOOL confirmed = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (quitPending_) {
    confirmed = FALSE;  // ended by a quit: cancelled
  }
  const DWORD failure = confirmed ? 0 : CommDlgExtendedError();
  const bool keepFolder = (request.flags & OFN_NOCHANGEDIR) != 0;
  if (!confirmed || keepFolder) {
    SetCurrentDirectoryW(folderBefore.c_str());
  }
  if (!confirmed) {
    // A choice too long for even this buffer is refused like any other.
    return {
        failure == FNERR_BUFFERTOOSMALL ? FileDialogOutcome::Refused : FileDialogOutcome::Cancelled,
        {},
        {}};
  }

  const std::wstring chosen(file.data());
  const auto path = pathFromWide(chosen);
  if (!path || chosen.size() > kMaxTextLength) {
    SetCurrentDirectoryW(folderBefore.c_str());
    return {FileDialogOutcome::Refused, {}, {}};
  }
  if (!keepFolder && dialog.nFileOffset > 0 && dialog.nFileOffset <= chosen.size()) {
    SetCurrentDirectoryW(chosen.substr(0, dialog.nFileOffset).c_str());
  }
  FileDialogResult result{FileDialogOutcome::Confirmed, *path, {}};
  if (request.wantTitle) {
    result.title = system::fileTitle(*path);
  }
  return result;
}

}  // namespace lundrove::platform::win32
