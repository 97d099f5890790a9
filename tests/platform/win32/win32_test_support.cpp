/*
 * Lets a test act while a modal box or dialog blocks it, and gives each test its own platform,
 * window class and temporary folder. A test queues an action with whileOpen, then makes the
 * blocking call; a thread timer, dispatched by whichever message loop is running, retries the
 * action until it succeeds or its tries run out. The actions usually find the dialog by caption,
 * read its controls and click a button, which ends the blocking call. The queue and timer are
 * shared by all tests in the process, so TearDown empties the queue.
 */
#include "tests/platform/win32/win32_test_support.h"

#include <chrono>
#include <random>

#include "tests/platform/test_windows.h"

namespace lundrove::platform::win32 {
namespace {

struct Attempt {
  std::function<bool()> action;
  // 500 tries at 20 ms each come to about ten seconds.
  int triesLeft = 500;
};
std::vector<Attempt> attempts;
UINT_PTR attemptTimer = 0;

void CALLBACK tryAttempts(HWND, UINT, UINT_PTR, DWORD) {
  // Taken out first: an attempt may open a box whose loop calls back here.
  std::vector<Attempt> now;
  now.swap(attempts);
  std::vector<Attempt> again;
  for (Attempt& attempt : now) {
    if (!attempt.action() && --attempt.triesLeft > 0) {
      again.push_back(std::move(attempt));
    }
  }
  // Appended, not assigned: an action may have called whileOpen meanwhile, and its new attempt is
  // already in the list.
  for (Attempt& attempt : again) {
    attempts.push_back(std::move(attempt));
  }
  if (attempts.empty() && attemptTimer != 0) {
    KillTimer(nullptr, attemptTimer);
    attemptTimer = 0;
  }
}

}  // namespace

void whileOpen(std::function<bool()> attempt) {
  attempts.push_back({std::move(attempt)});
  if (attemptTimer == 0) {
    // A timer without a window posts to the calling thread's queue, so attempts run on the test's
    // own thread and need no lock.
    attemptTimer = SetTimer(nullptr, 0, 20, &tryAttempts);
  }
}

bool allAttemptsDone() {
  return attempts.empty();
}

HWND findDialogWindow(const std::wstring& caption) {
  // Only this process's: tests of other programs may run at the same time
  // on the same Wine server.
  struct Search {
    const std::wstring* caption;
    HWND found = nullptr;
  } search{&caption};
  EnumWindows(
      [](HWND window, LPARAM lParam) -> BOOL {
        // The lambda captures nothing, as a Windows callback requires, so the search state travels
        // through lParam.
        auto* s = reinterpret_cast<Search*>(lParam);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t className[16] = {};
        wchar_t text[256] = {};
        GetClassNameW(window, className, 16);
        GetWindowTextW(window, text, 256);
        if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
            std::wstring_view(className) == L"#32770" && *s->caption == text) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Gives at most 511 characters; longer text is cut.
std::wstring itemText(HWND dialog, int id) {
  wchar_t text[512] = {};
  GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

void pressButton(HWND dialog, int id) {
  // Sent, not posted: the click has been handled when this returns.
  SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void Win32PlatformTest::SetUp() {
  // Kept because a confirmed file dialog moves the current folder.
  startFolder_ = std::filesystem::current_path();
  std::mt19937_64 random(
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  folder = std::filesystem::temp_directory_path() /
           ("lundrove_win32_" + std::to_string(random() % 1000000000u));
  std::filesystem::create_directories(folder);
  WindowClass windowClass;
  windowClass.name = "TESTWINDOW";
  windowClass.style = CS_DBLCLKS;
  windowClass.procedure = recorder();
  ASSERT_TRUE(platform->registerClass(windowClass));
}

void Win32PlatformTest::TearDown() {
  // The platform goes first, while the message list its window procedure writes to still exists.
  // The current folder must then be left before removal, since Windows does not delete a folder in
  // use as one.
  platform.reset();
  std::filesystem::current_path(startFolder_);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  EXPECT_TRUE(allAttemptsDone()) << "a box or dialog the test waited for never came";
  // A leftover attempt may refer to locals of the finished test and must not run during the next
  // one.
  attempts.clear();
}

WindowProcedure Win32PlatformTest::recorder() {
  return [this](WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                std::intptr_t lParam) -> std::intptr_t {
    messages.push_back({window, message, wParam, lParam});
    return 0;
  };
}

std::vector<Message> Win32PlatformTest::received(std::uint32_t message) const {
  std::vector<Message> out;
  for (const Message& m : messages) {
    if (m.message == message)
      out.push_back(m);
  }
  return out;
}

WindowHandle Win32PlatformTest::makeWindow(std::uint32_t style, int width, int height,
                                           WindowHandle owner) {
  return platform->createWindow(testWindowParams("TESTWINDOW", style, width, height, owner));
}

WindowHandle Win32PlatformTest::makeControl(WindowHandle parent, const char* className,
                                            std::uint32_t style, std::uint32_t id,
                                            const std::string& text, std::uint32_t exStyle) {
  return platform->createWindow(testControlParams(parent, className, style, id, text, exStyle));
}

}  // namespace lundrove::platform::win32
