// Files the desktop hands over to the Win32 backend: the command line's
// first word and dropped files, and the current folder they lead to.
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"

namespace lundrove::platform::win32 {
namespace {

// The absolute form of a system path, against the current folder; empty
// when the system cannot make one.
std::wstring absolutePath(const std::wstring& path) {
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) {
    return {};
  }
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) {
    return {};
  }
  full.resize(written);
  return full;
}

}  // namespace

HandedPath handedPath(const std::wstring& path) {
  const std::wstring full = absolutePath(path);
  HandedPath handed;
  for (const wchar_t unit : full.empty() ? path : full) {
    const auto shown = fromWide(std::wstring_view(&unit, 1));
    handed.shown += shown ? *shown : "?";
  }
  const auto converted = full.empty() ? std::nullopt : pathFromWide(full);
  if (!converted) {
    handed.status = PathStatus::NotRepresentable;
  } else if (full.size() > kMaxTextLength) {
    handed.status = PathStatus::TooLong;
  } else {
    handed.path = *converted;
  }
  return handed;
}

bool wordsFollowProgramName(std::wstring_view commandLine) {
  constexpr std::wstring_view kBlanks = L" \t";
  std::size_t end = 0;
  if (commandLine.starts_with(L'"')) {
    // A quoted name runs to the next quote, blanks and all.
    end = commandLine.find(L'"', 1);
    if (end == std::wstring_view::npos) {
      return false;
    }
    ++end;
  } else {
    end = commandLine.find_first_of(kBlanks);
    if (end == std::wstring_view::npos) {
      return false;
    }
  }
  return commandLine.find_first_not_of(kBlanks, end) != std::wstring_view::npos;
}

std::optional<HandedPath> readCommandLinePath() {
  const wchar_t* const commandLine = GetCommandLineW();
  if (!wordsFollowProgramName(commandLine)) {
    return std::nullopt;
  }
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(commandLine, &count);
  if (words == nullptr) {
    return std::nullopt;
  }
  std::optional<std::wstring> first;
  if (count >= 2) {
    first = words[1];
  }
  LocalFree(words);
  if (!first) {
    return std::nullopt;
  }
  return handedPath(*first);
}

std::optional<HandedPath> Win32Platform::commandLinePath() const {
  return commandLinePath_;
}

void Win32Platform::doAcceptDroppedFiles(WindowHandle window, bool accept) {
  // The style bit DragAcceptFiles sets, set here without loading the
  // shell's library at start-up: the drop itself is read through it.
  const HWND hwnd = live(window).hwnd;
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  const DWORD wanted = accept ? style | WS_EX_ACCEPTFILES : style & ~DWORD{WS_EX_ACCEPTFILES};
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>(wanted));
}

std::vector<HandedPath> Win32Platform::droppedFiles(DropHandle drop) const {
  const auto it = drops_.find(drop.value);
  if (it == drops_.end()) {
    return {};
  }
  const UINT count = DragQueryFileW(it->second, 0xFFFFFFFF, nullptr, 0);
  std::vector<HandedPath> paths;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(it->second, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(it->second, i, path.data(), length + 1));
    paths.push_back(handedPath(path));
  }
  return paths;
}

bool Win32Platform::setCurrentFolderOf(std::string_view path) {
  const auto wide = pathToWide(path);
  if (!wide || wide->empty()) {
    return false;
  }
  const std::wstring full = absolutePath(*wide);
  const std::size_t separator = full.find_last_of(L"\\/");
  if (separator == std::wstring::npos) {
    return false;
  }
  // The root keeps its separator: "C:\", not the drive's current folder.
  const std::wstring folder = full.substr(0, separator == 2 ? 3 : separator);
  return SetCurrentDirectoryW(folder.c_str()) != FALSE;
}

void Win32Platform::deliverDrop(WindowHandle window, HDROP drop) {
  const DropHandle handle{nextDrop_++};
  drops_.emplace(handle.value, drop);
  deliver(window, WM_DROPFILES, static_cast<std::uintptr_t>(handle.value), 0);
  // The drop is gone once the procedure has returned.
  drops_.erase(handle.value);
  DragFinish(drop);
}

}  // namespace lundrove::platform::win32
