// Start-up of the Win32 backend, the message loop and the process services.
#include <chrono>
#include <string>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace lundrove::platform::win32 {
namespace {

// The system's text editor, in the folder Windows is installed in.
std::wstring notepadPath() {
  const UINT length = GetWindowsDirectoryW(nullptr, 0);
  if (length == 0) {
    return {};
  }
  std::wstring folder(length, L'\0');
  const UINT written = GetWindowsDirectoryW(folder.data(), length);
  if (written == 0 || written >= length) {
    return {};
  }
  folder.resize(written);
  if (folder.back() != L'\\') {
    folder.push_back(L'\\');
  }
  return folder + L"notepad.exe";
}

}  // namespace

std::unique_ptr<Platform> createWin32Platform() {
  // The command line's path is made absolute against the folder the
  // program starts in, before any dialog moves it.
  return std::make_unique<Win32Platform>(GetModuleHandleW(nullptr), readCommandLinePath());
}

int Win32Platform::runMessageLoop() {
  // No dialog-message routing: Tab, Enter and Escape do nothing in the
  // modeless dialogs, as everywhere else in the program. Menu keys only for
  // the windows given some.
  MSG message{};
  BOOL got = 0;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    if (translateKey(message)) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  quitPending_ = false;
  return got == 0 ? static_cast<int>(message.wParam) : 1;
}

void Win32Platform::postQuitMessage(int code) {
  // A box or file dialog waiting ends on the message, unanswered, and hands
  // it on to the loop around it: the program ends whatever is open.
  quitPending_ = true;
  PostQuitMessage(code);
}

void Win32Platform::lookAtQueue() {
  // Asked for a message the program never posts, so that the answer is
  // always "none": that is when the system shows what was painted, even
  // while input waits in the queue.
  constexpr UINT kNeverPosted = WM_APP + 0x3FFF;
  MSG message{};
  PeekMessageW(&message, nullptr, kNeverPosted, kNeverPosted, PM_NOREMOVE);
}

void Win32Platform::sleep(std::uint32_t milliseconds) {
  flushPendingRepaints();
  // In short slices, looking at the queue between them, so that what was
  // just painted reaches the screen during the pause and not after it.
  constexpr DWORD kSlice = 20;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  lookAtQueue();
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    Sleep(left < kSlice ? static_cast<DWORD>(left) : kSlice);
    lookAtQueue();
  }
}

bool Win32Platform::openInTextEditor(std::string_view path, std::function<void()> /*failedLater*/) {
  // The system's answer comes at once: never later.
  // A quotation mark cannot stand in a file name; refused, it cannot end
  // the quoted argument early either.
  const auto file = pathToWide(path);
  const std::wstring editor = notepadPath();
  if (!file || file->empty() || file->find(L'"') != std::wstring::npos || editor.empty()) {
    return false;
  }
  const std::wstring parameters = L"\"" + *file + L"\"";
  const auto started = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", editor.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL));
  return started > 32;  // larger than 32 means started
}

}  // namespace lundrove::platform::win32
