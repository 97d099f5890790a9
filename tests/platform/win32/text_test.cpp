// Texts between the program's Windows-1252 and the system's UTF-16: by
// table, the same on a system of any language.
#include <string>

#include "platform/win32/win32_text.h"
#include "tests/platform/win32/win32_test_support.h"

namespace lundrove::platform::win32 {
namespace {

using TextTest = Win32PlatformTest;

TEST(TextConversion, CharactersMapByTheWindows1252Table) {
  // Each pair is checked in both directions, so the table must be reversible for these characters.
  struct Case {
    std::string win1252;
    std::wstring wide;
  };
  const Case cases[] = {
      {"Cr\xE9"
       "er un PAK",
       L"Cr\u00e9er un PAK"},
      {"s\xFBr \x80 \x9C \x9F", L"s\u00fbr \u20ac \u0153 \u0178"},
      {"\x8A\x8E\x9A\x9E", L"\u0160\u017d\u0161\u017e"},
      // The five undefined bytes show as the control characters of the same value.
      {"\x81\x8D\x8F\x90\x9D", L"\u0081\u008d\u008f\u0090\u009d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toWide(c.win1252), c.wide);
    EXPECT_EQ(fromWide(c.wide), c.win1252);
  }
  // One character without a Windows-1252 form refuses the whole text; none is replaced or left
  // out. In the next line b and c could be converted, yet the result is still empty.
  EXPECT_EQ(fromWide(L"\u0100"), std::nullopt);        // not in Windows-1252
  EXPECT_EQ(fromWide(L"\u0410bc"), std::nullopt);      // Cyrillic
  EXPECT_EQ(fromWide(L"\xD83D\xDE00"), std::nullopt);  // a surrogate pair
}

// Paths are the system's own: UTF-8 here, UTF-16 for the wide calls, any
// character a name may hold; only what no file name can carry is refused.
TEST(TextConversion, PathsRefuseWhatNoFileNameCanCarry) {
  EXPECT_EQ(pathToWide("C:\\Donn\xC3\xA9"
                       "es\\caf\xC3\xA9.pak"),
            L"C:\\Donn\u00e9es\\caf\u00e9.pak");
  EXPECT_EQ(pathToWide("C:\\Users\\\xC5\x81ukasz\\\xE6\xBC\xA2.pak"),
            L"C:\\Users\\\u0141ukasz\\\u6f22.pak");
  EXPECT_EQ(pathToWide("a\x81"), std::nullopt);  // no UTF-8
  EXPECT_EQ(pathToWide(std::string("a\0b", 3)), std::nullopt);
  EXPECT_EQ(pathFromWide(L"C:\\\u00e9t\u00e9.pak"), "C:\\\xC3\xA9t\xC3\xA9.pak");
  EXPECT_EQ(pathFromWide(L"C:\\\u4e2d.pak"), "C:\\\xE4\xB8\xAD.pak");
  EXPECT_EQ(pathFromWide(L"C:\\\xD800.pak"), std::nullopt);  // half of a pair
}

TEST_F(TextTest, EveryByteReadsBackFromEveryKindOfControl) {
  std::string all;
  // Starts at 1, since a zero byte would end the text. The 255 characters stay below the 259 that
  // an edit line may return.
  for (int byte = 1; byte < 256; ++byte) {
    all.push_back(static_cast<char>(byte));
  }
  const WindowHandle main = makeWindow();
  for (const char* className : {"STATIC", "EDIT", "BUTTON"}) {
    const WindowHandle control = makeControl(main, className, 0);
    ASSERT_TRUE(platform->setWindowText(control, all));
    const TextResult read = platform->getWindowText(control);
    // The status is required first, so that a failed read is reported with its control's class and
    // not as a difference between texts.
    ASSERT_EQ(read.status, TextStatus::Ok) << className;
    EXPECT_EQ(read.text, all) << className;
  }
  ASSERT_TRUE(platform->setWindowText(main, all));
  EXPECT_EQ(platform->getWindowText(main).text, all);
}

TEST_F(TextTest, AnEditLineIsNeverCutIntoAnotherPath) {
  const WindowHandle main = makeWindow();
  const WindowHandle edit = makeControl(main, "EDIT", ES_AUTOHSCROLL, 0, {}, WS_EX_CLIENTEDGE);
  const WindowHandle label = makeControl(main, "STATIC", 0);
  const std::string longest(259, 'a');
  ASSERT_TRUE(platform->setWindowText(edit, longest));
  EXPECT_EQ(platform->getWindowText(edit).text, longest);
  ASSERT_TRUE(platform->setWindowText(edit, longest + "b"));
  EXPECT_EQ(platform->getWindowText(edit).status, TextStatus::TooLong);
  ASSERT_TRUE(platform->setWindowText(label, longest + "b"));
  EXPECT_EQ(platform->getWindowText(label).text,
            longest);  // other texts are cut, as a buffer would
  // A character typed that Windows-1252 lacks: no text, but a path.
  SetWindowTextW(backend.hwnd(edit), L"C:\\\u0410.pak");
  EXPECT_EQ(platform->getWindowText(edit).status, TextStatus::NotRepresentable);
  const TextResult path = platform->getWindowPath(edit);
  EXPECT_EQ(path.status, TextStatus::Ok);
  EXPECT_EQ(path.text, "C:\\\xD0\x90.pak");
  // A path is counted in characters: 259 Cyrillic letters fit, 260 do not.
  ASSERT_TRUE(platform->setWindowPath(edit, [] {
    std::string text;
    for (int i = 0; i < 259; ++i) {
      text += "\xD0\x90";
    }
    return text;
  }()));
  EXPECT_EQ(platform->getWindowPath(edit).status, TextStatus::Ok);
  SetWindowTextW(backend.hwnd(edit), std::wstring(260, L'\u0410').c_str());
  EXPECT_EQ(platform->getWindowPath(edit).status, TextStatus::TooLong);
}

}  // namespace
}  // namespace lundrove::platform::win32
