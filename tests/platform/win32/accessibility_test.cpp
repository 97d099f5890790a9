// Names and values for screen readers, and the progress window as a tool
// window, on the Win32 backend.
#include "platform/win32/win32_text.h"
#include "tests/platform/win32/win32_test_support.h"

// After the backend's headers (the contract before the system's); the
// interfaces' identifiers defined here.
#include <initguid.h>
#include <oleacc.h>

#include <optional>
#include <string>

namespace lundrove::platform::win32 {
namespace {

using AccessibilityTest = Win32PlatformTest;

TEST_F(AccessibilityTest, NamesAndValuesGoOnLiveControlsAndValuesOnStaticsOnly) {
  const WindowHandle main = makeWindow();
  const WindowHandle cell = makeControl(main, "STATIC", SS_BITMAP);
  const WindowHandle edit = makeControl(main, "EDIT", ES_AUTOHSCROLL);
  platform->setAccessibleName(cell, "Nombre de fichiers dans le Pak");
  platform->setAccessibleName(edit, "Fichier Pak");
  EXPECT_TRUE(platform->setAccessibleValue(cell, "3"));
  EXPECT_TRUE(platform->setAccessibleValue(cell, ""));
  EXPECT_FALSE(platform->setAccessibleValue(edit, "3"));
  // The control's own text is left as it was: a picture control shows none.
  EXPECT_EQ(platform->getWindowText(edit).text, "");
  ASSERT_TRUE(platform->destroyWindow(main));
  platform->setAccessibleName(cell, "x");
  EXPECT_FALSE(platform->setAccessibleValue(cell, "3"));
}

// What a screen reader gets as the control's name and value from its
// accessible object; nullopt when it gets none.
struct Spoken {
  std::optional<std::wstring> name;
  std::optional<std::wstring> value;
};

Spoken spokenOf(HWND control) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&object))) ||
      object == nullptr) {
    return {};
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  Spoken spoken;
  BSTR text = nullptr;
  if (SUCCEEDED(object->get_accName(self, &text)) && text != nullptr) {
    spoken.name = std::wstring(text);
    SysFreeString(text);
  }
  text = nullptr;
  if (SUCCEEDED(object->get_accValue(self, &text)) && text != nullptr) {
    spoken.value = std::wstring(text);
    SysFreeString(text);
  }
  object->Release();
  return spoken;
}

TEST_F(AccessibilityTest, AScreenReaderReadsTheCounterAsItsNameAndItsNumberAsItsValue) {
  // Regression: the names and values were annotations that the system's
  // objects did not give (under Wine): the counter was a nameless picture.
  const WindowHandle main = makeWindow();
  const WindowHandle cell = makeControl(main, "STATIC", SS_BITMAP);
  platform->setAccessibleName(cell, "Nombre de fichiers dans le Pak");
  for (const char* count : {"8", "8000", "0"}) {
    ASSERT_TRUE(platform->setAccessibleValue(cell, count));
    const Spoken spoken = spokenOf(backend.hwnd(cell));
    EXPECT_EQ(spoken.name.value_or(L"(none)"), L"Nombre de fichiers dans le Pak");
    EXPECT_EQ(spoken.value.value_or(L"(none)"), toWide(count));
  }
  ASSERT_TRUE(platform->setAccessibleValue(cell, ""));
  EXPECT_NE(spokenOf(backend.hwnd(cell)).value.value_or(L""), L"0");
  // The path box is named the same way.
  const WindowHandle edit = makeControl(main, "EDIT", ES_AUTOHSCROLL);
  platform->setAccessibleName(edit, "Fichier Pak");
  EXPECT_EQ(spokenOf(backend.hwnd(edit)).name.value_or(L"(none)"), L"Fichier Pak");
}

TEST_F(AccessibilityTest, TheProgressWindowIsAToolWindowOfItsOwner) {
  const WindowHandle main = makeWindow();
  WindowParams params;
  params.className = "TESTWINDOW";
  params.text = "Lundrove Version 1.0";
  params.exStyle = WS_EX_TOOLWINDOW;
  params.style = WS_VISIBLE | WS_CAPTION;
  params.width = 300;
  params.height = 70;
  params.parent = main;
  const WindowHandle progress = platform->createWindow(params);
  ASSERT_TRUE(progress);
  const HWND window = backend.hwnd(progress);
  EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_EQ(GetWindow(window, GW_OWNER), backend.hwnd(main));
}

}  // namespace
}  // namespace lundrove::platform::win32
