/*
 * Each recorded operation takes the same path: an override in RecordingPlatform hands it to the
 * base class, which forwards it to the wrapped platform, and then appends a PlatformCall built
 * from the arguments and the result. The factories in calls build these records, and tests write
 * their expectations with the same factories, so both sides fill in the same fields and can be
 * compared with ==. PrintTo turns a record into readable text when a comparison fails. The list
 * and the operation count grow until clear() resets both, so setup can be left out of what a test
 * looks at.
 */
#pragma once

// A platform for tests that forwards every operation to a real Qt platform
// and writes down, in order, the calls that shape what is on screen: classes,
// windows and their parameters, showing and destroying, pictures, texts,
// repaints, fonts, focus, menus, resources and pauses. Queries (rectangles,
// texts read back, list contents, ...) are forwarded without a record, but
// every operation, recorded or not, is counted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/forwarding_platform.h"
#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "tests/shell/window/window_test_support.h"

namespace lundrove::platform {

// A kind ties together four places: the override that records it, its factory in calls, its name
// in kindName and its branch in PrintTo. A new kind needs all four; without a PrintTo branch, for
// example, a failure report would show just the name and an open bracket.
enum class CallKind : std::uint8_t {
  RegisterClass,
  CreateWindow,
  ShowWindow,
  DestroyWindow,
  SetImage,
  SetWindowText,
  UpdateWindow,
  SetDefaultGuiFont,
  SetFocus,
  SetMenu,
  LoadBitmap,
  LoadMenu,
  LoadIcon,
  EnableMenuItem,
  LoadAccelerators,
  SetAccelerators,
  AcceptDroppedFiles,
  Sleep,
};

// A registered class as the recorder keeps it: the procedure can only be
// told apart by whether there is one.
struct RecordedClass {
  std::string name;
  std::uint32_t style = 0;
  // Taken from the procedure's conversion to bool, so two classes with different procedures and
  // otherwise equal fields compare equal.
  bool hasProcedure = false;
  IconHandle icon;
  std::uint32_t cursor = 0;
  std::uint32_t background = 0;
  // Compares member by member, so a field added here joins the comparison by itself; the recorder
  // must then fill it in too.
  friend bool operator==(const RecordedClass&, const RecordedClass&) = default;
};

// The parameters of one createWindow.
struct RecordedParams {
  std::uint32_t exStyle = 0;
  std::string className;
  std::string text;
  std::uint32_t style = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // Compared by handle, so the expectation for a child window has to name the handle its parent
  // was really given.
  WindowHandle parent;
  std::uint32_t id = 0;
  friend bool operator==(const RecordedParams&, const RecordedParams&) = default;
};

// Fills the record by position, so this list has to follow the field order of RecordedParams. Some
// neighbours share a type: with x and y exchanged it would still compile, and a window placed at
// 7, 28 would be recorded at 28, 7. The record holds both texts as strings of its own.
inline RecordedParams recordOf(const WindowParams& params) {
  return {params.exStyle, params.className, params.text,   params.style,  params.x,
          params.y,       params.width,     params.height, params.parent, params.id};
}

// One recorded call. Only the fields of its kind are set; the others keep
// their defaults, so two calls compare equal exactly when they did the same.
struct PlatformCall {
  // The factories overwrite this, sleep's included. A call built by hand and left untouched would
  // read as a sleep of 0 milliseconds.
  CallKind kind = CallKind::Sleep;
  WindowHandle window;        // the window acted on; for CreateWindow the one made
  MenuHandle menu;            // SetMenu, EnableMenuItem; LoadMenu's result
  BitmapHandle bitmap;        // SetImage's picture; LoadBitmap's result
  IconHandle icon;            // LoadIcon's result
  AcceleratorHandle keys;     // LoadAccelerators' result; SetAccelerators' table
  std::string text;           // SetWindowText's text; LoadBitmap's name
  int command = 0;            // ShowWindow's show command
  std::uint32_t number = 0;   // Sleep's milliseconds; LoadMenu, LoadIcon, LoadAccelerators,
                              // EnableMenuItem's id
  std::uint32_t state = 0;    // EnableMenuItem's state
  // Stays false for the kinds not named here even when they worked, so it is no sign of failure
  // there.
  bool ok = false;            // what RegisterClass, DestroyWindow, SetWindowText, SetMenu,
                              // SetAccelerators, AcceptDroppedFiles returned
  bool accept = false;        // AcceptDroppedFiles' choice
  RecordedParams params;      // CreateWindow
  RecordedClass windowClass;  // RegisterClass
  friend bool operator==(const PlatformCall&, const PlatformCall&) = default;
};

// The expected calls of a test, written as the shell should make them. The
// bool-returning calls are expected to succeed unless told otherwise.
namespace calls {

// The recorder passes the real result as ok, here and in the other factories that take one, so the
// default cannot hide a failure on the recorded side.
inline PlatformCall registerClass(RecordedClass windowClass, bool ok = true) {
  PlatformCall call;
  call.kind = CallKind::RegisterClass;
  call.windowClass = std::move(windowClass);
  call.ok = ok;
  return call;
}
// The new handle takes part in the comparison and is chosen by the platform, so a test has to get
// it from the running program and cannot fix it beforehand.
inline PlatformCall createWindow(RecordedParams params, WindowHandle made) {
  PlatformCall call;
  call.kind = CallKind::CreateWindow;
  call.params = std::move(params);
  call.window = made;
  return call;
}
inline PlatformCall showWindow(WindowHandle window, int command) {
  PlatformCall call;
  call.kind = CallKind::ShowWindow;
  call.window = window;
  call.command = command;
  return call;
}
inline PlatformCall destroyWindow(WindowHandle window, bool ok = true) {
  PlatformCall call;
  call.kind = CallKind::DestroyWindow;
  call.window = window;
  call.ok = ok;
  return call;
}
inline PlatformCall setImage(WindowHandle control, BitmapHandle bitmap) {
  PlatformCall call;
  call.kind = CallKind::SetImage;
  call.window = control;
  call.bitmap = bitmap;
  return call;
}
inline PlatformCall setWindowText(WindowHandle window, std::string text, bool ok = true) {
  PlatformCall call;
  call.kind = CallKind::SetWindowText;
  call.window = window;
  call.text = std::move(text);
  call.ok = ok;
  return call;
}
inline PlatformCall updateWindow(WindowHandle window) {
  PlatformCall call;
  call.kind = CallKind::UpdateWindow;
  call.window = window;
  return call;
}
inline PlatformCall setDefaultGuiFont(WindowHandle control) {
  PlatformCall call;
  call.kind = CallKind::SetDefaultGuiFont;
  call.window = control;
  return call;
}
inline PlatformCall setFocus(WindowHandle window) {
  PlatformCall call;
  call.kind = CallKind::SetFocus;
  call.window = window;
  return call;
}
inline PlatformCall setMenu(WindowHandle window, MenuHandle menu, bool ok = true) {
  PlatformCall call;
  call.kind = CallKind::SetMenu;
  call.window = window;
  call.menu = menu;
  call.ok = ok;
  return call;
}
inline PlatformCall loadBitmap(std::string name, BitmapHandle loaded) {
  PlatformCall call;
  call.kind = CallKind::LoadBitmap;
  call.text = std::move(name);
  call.bitmap = loaded;
  return call;
}
// The template id goes into number, which loadIcon, loadAccelerators, enableMenuItem and sleep use
// as well. The kind keeps them apart: loadMenu with id 5 and sleep with 5 milliseconds are
// different calls.
inline PlatformCall loadMenu(std::uint16_t templateId, MenuHandle loaded) {
  PlatformCall call;
  call.kind = CallKind::LoadMenu;
  call.number = templateId;
  call.menu = loaded;
  return call;
}
inline PlatformCall loadIcon(std::uint16_t groupId, IconHandle loaded) {
  PlatformCall call;
  call.kind = CallKind::LoadIcon;
  call.number = groupId;
  call.icon = loaded;
  return call;
}
// id and state have the same type, so exchanging them compiles; they land in different fields, and
// the mistake shows up as a mismatch.
inline PlatformCall enableMenuItem(MenuHandle menu, std::uint32_t id, std::uint32_t state) {
  PlatformCall call;
  call.kind = CallKind::EnableMenuItem;
  call.menu = menu;
  call.number = id;
  call.state = state;
  return call;
}
inline PlatformCall loadAccelerators(std::uint16_t templateId, AcceleratorHandle loaded) {
  PlatformCall call;
  call.kind = CallKind::LoadAccelerators;
  call.number = templateId;
  call.keys = loaded;
  return call;
}
inline PlatformCall setAccelerators(WindowHandle window, AcceleratorHandle table, bool ok = true) {
  PlatformCall call;
  call.kind = CallKind::SetAccelerators;
  call.window = window;
  call.keys = table;
  call.ok = ok;
  return call;
}
inline PlatformCall acceptDroppedFiles(WindowHandle window, bool accept, bool ok = true) {
  PlatformCall call;
  call.kind = CallKind::AcceptDroppedFiles;
  call.window = window;
  call.accept = accept;
  call.ok = ok;
  return call;
}
inline PlatformCall sleep(std::uint32_t milliseconds) {
  PlatformCall call;
  call.kind = CallKind::Sleep;
  call.number = milliseconds;
  return call;
}

}  // namespace calls

// There is no default label, so a compiler that warns about unhandled enumerators can point at a
// kind forgotten here. The "?" is reached for a value outside the enumerators, such as one made by
// a cast. The views point at string literals and stay valid for the whole run.
inline std::string_view kindName(CallKind kind) {
  switch (kind) {
    case CallKind::RegisterClass:
      return "registerClass";
    case CallKind::CreateWindow:
      return "createWindow";
    case CallKind::ShowWindow:
      return "showWindow";
    case CallKind::DestroyWindow:
      return "destroyWindow";
    case CallKind::SetImage:
      return "setImage";
    case CallKind::SetWindowText:
      return "setWindowText";
    case CallKind::UpdateWindow:
      return "updateWindow";
    case CallKind::SetDefaultGuiFont:
      return "setDefaultGuiFont";
    case CallKind::SetFocus:
      return "setFocus";
    case CallKind::SetMenu:
      return "setMenu";
    case CallKind::LoadBitmap:
      return "loadBitmap";
    case CallKind::LoadMenu:
      return "loadMenu";
    case CallKind::LoadIcon:
      return "loadIcon";
    case CallKind::EnableMenuItem:
      return "enableMenuItem";
    case CallKind::LoadAccelerators:
      return "loadAccelerators";
    case CallKind::SetAccelerators:
      return "setAccelerators";
    case CallKind::AcceptDroppedFiles:
      return "acceptDroppedFiles";
    case CallKind::Sleep:
      return "sleep";
  }
  return "?";
}

// A text in quotes, bytes outside printable ASCII as \xNN.
inline std::string quoted(std::string_view text) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, the byte 0xE9 would be negative and its shifted value would index
    // outside kHex. As an unsigned byte it is 233, and both halves lie between 0 and 15.
    const auto byte = static_cast<unsigned char>(c);
    // The quote and the backslash are escaped too, so neither can be taken for the end of the text
    // or the start of an escape. Byte 0xE9 comes out as \xE9, its high half 14 picking E and its
    // low half 9 picking 9; a quote becomes \x22 and a backslash \x5C.
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Shows a call the way a failing test reports it: handles as #number, style
// bits in hexadecimal, texts quoted.
inline void PrintTo(const PlatformCall& call, std::ostream* out) {
  // GoogleTest finds this function by its name in the namespace of PlatformCall and prefers it to
  // operator<<.
  std::ostream& os = *out;
  // Some branches below switch the stream to hexadecimal and back to decimal. The caller's format
  // is saved here and restored at the end, or a stream that came in hexadecimal would go back in
  // decimal.
  const auto flags = os.flags();
  os << kindName(call.kind) << "(";
  switch (call.kind) {
    case CallKind::RegisterClass: {
      const RecordedClass& c = call.windowClass;
      // std::dec has to follow the style at once, or the numbers after it would come out in base
      // 16, a cursor of 26 as 1a. The result prints as 1 or 0 unless the stream has boolalpha set.
      os << quoted(c.name) << " style=0x" << std::hex << c.style << std::dec
         << (c.hasProcedure ? " procedure" : " no-procedure") << " icon=#" << c.icon.value
         << " cursor=" << c.cursor << " background=" << c.background << ") -> " << call.ok;
      break;
    }
    case CallKind::CreateWindow: {
      const RecordedParams& p = call.params;
      // Hexadecimal stays on across the two texts, which it does not affect, and so covers both
      // style words. A call could read: createWindow(ex=0x0 "Edit" "" style=0x10 at 7,28 292x20
      // parent=#1 id=0) -> #5.
      os << "ex=0x" << std::hex << p.exStyle << " " << quoted(p.className) << " " << quoted(p.text)
         << " style=0x" << p.style << std::dec << " at " << p.x << "," << p.y << " " << p.width
         << "x" << p.height << " parent=#" << p.parent.value << " id=" << p.id << ") -> #"
         << call.window.value;
      break;
    }
    case CallKind::ShowWindow:
      os << "#" << call.window.value << ", " << call.command << ")";
      break;
    case CallKind::DestroyWindow:
      os << "#" << call.window.value << ") -> " << call.ok;
      break;
    case CallKind::SetImage:
      os << "#" << call.window.value << ", bitmap #" << call.bitmap.value << ")";
      break;
    case CallKind::SetWindowText:
      os << "#" << call.window.value << ", " << quoted(call.text) << ") -> " << call.ok;
      break;
    // These three take one window and return nothing, so the name and the handle tell the whole
    // call.
    case CallKind::UpdateWindow:
    case CallKind::SetDefaultGuiFont:
    case CallKind::SetFocus:
      os << "#" << call.window.value << ")";
      break;
    case CallKind::SetMenu:
      os << "#" << call.window.value << ", menu #" << call.menu.value << ") -> " << call.ok;
      break;
    case CallKind::LoadBitmap:
      os << quoted(call.text) << ") -> #" << call.bitmap.value;
      break;
    case CallKind::LoadMenu:
      os << call.number << ") -> #" << call.menu.value;
      break;
    case CallKind::LoadIcon:
      os << call.number << ") -> #" << call.icon.value;
      break;
    case CallKind::EnableMenuItem:
      os << "menu #" << call.menu.value << ", " << call.number << ", " << call.state << ")";
      break;
    case CallKind::LoadAccelerators:
      os << call.number << ") -> #" << call.keys.value;
      break;
    case CallKind::SetAccelerators:
      os << "#" << call.window.value << ", keys #" << call.keys.value << ") -> " << call.ok;
      break;
    case CallKind::AcceptDroppedFiles:
      os << "#" << call.window.value << ", " << call.accept << ") -> " << call.ok;
      break;
    case CallKind::Sleep:
      os << call.number << ")";
      break;
  }
  os.flags(flags);
}

// Goes through PrintTo so that streamed messages and GoogleTest's own reports read the same.
inline std::ostream& operator<<(std::ostream& os, const PlatformCall& call) {
  PrintTo(call, &os);
  return os;
}

// The decorator. The real platform it forwards to is made on construction,
// as for the other window tests, unless one is handed in; inner() gives it
// to helpers that need the Qt backend itself.
class RecordingPlatform final : public ForwardingPlatform {
 public:
  RecordingPlatform() : RecordingPlatform(shell::makeWindowTestPlatform()) {}
  // The base is initialised before inner_, so *inner is read while the parameter still owns the
  // platform. The move then hands over ownership without moving the platform itself, and the
  // object given to the base stays where it is. inner must not be null, as it is dereferenced at
  // once.
  explicit RecordingPlatform(std::unique_ptr<Platform> inner)
      : ForwardingPlatform(*inner), inner_(std::move(inner)) {}

  // Operations called through this reference bypass the recorder: they are neither recorded nor
  // counted.
  [[nodiscard]] Platform& inner() { return *inner_; }
  // This is the live list, not a snapshot. Later operations add to it and clear() empties it, and
  // growth may invalidate references to its elements, so copy it to compare two stretches of a
  // test.
  [[nodiscard]] const std::vector<PlatformCall>& recorded() const { return calls_; }
  // Every operation forwarded so far, recorded or not.
  [[nodiscard]] std::size_t operations() const { return operations_; }
  // Forgets the calls so far, so that a test looks only at what follows.
  void clear() {
    // Both are reset together so that the list and the count cover the same stretch. The wrapped
    // platform is not touched: windows made earlier stay open, and their handles can still turn up
    // in later records.
    calls_.clear();
    operations_ = 0;
  }

  bool registerClass(const WindowClass& windowClass) override {
    // Forwarding comes before recording in this and the other overrides, since a record may need
    // the result. It also fixes the order of nested calls: if the wrapped platform calls back into
    // the program while it works, what the program then does through the recorder is listed before
    // the outer call. An exception from the wrapped platform leaves no record.
    const bool ok = ForwardingPlatform::registerClass(windowClass);
    // The calls:: prefix is needed, because the bare name would find this member function and not
    // the factory. The braces fill RecordedClass in field order.
    PlatformCall call = calls::registerClass(
        {windowClass.name, windowClass.style, static_cast<bool>(windowClass.procedure),
         windowClass.icon, windowClass.cursor, windowClass.background},
        ok);
    calls_.push_back(std::move(call));
    return ok;
  }
  WindowHandle createWindow(const WindowParams& params) override {
    const WindowHandle made = ForwardingPlatform::createWindow(params);
    calls_.push_back(calls::createWindow(recordOf(params), made));
    return made;
  }
  bool destroyWindow(WindowHandle window) override {
    const bool ok = ForwardingPlatform::destroyWindow(window);
    calls_.push_back(calls::destroyWindow(window, ok));
    return ok;
  }
  void showWindow(WindowHandle window, int command) override {
    ForwardingPlatform::showWindow(window, command);
    calls_.push_back(calls::showWindow(window, command));
  }
  void updateWindow(WindowHandle window) override {
    ForwardingPlatform::updateWindow(window);
    calls_.push_back(calls::updateWindow(window));
  }
  bool setWindowText(WindowHandle window, std::string_view text) override {
    const bool ok = ForwardingPlatform::setWindowText(window, text);
    // text is only a view, and its buffer may be gone when the test reads the list, so the record
    // gets its own copy. loadBitmap does the same with its name.
    calls_.push_back(calls::setWindowText(window, std::string(text), ok));
    return ok;
  }
  void setFocus(WindowHandle window) override {
    ForwardingPlatform::setFocus(window);
    calls_.push_back(calls::setFocus(window));
  }
  void setDefaultGuiFont(WindowHandle control) override {
    ForwardingPlatform::setDefaultGuiFont(control);
    calls_.push_back(calls::setDefaultGuiFont(control));
  }
  BitmapHandle setImage(WindowHandle control, BitmapHandle bitmap) override {
    // The caller gets the platform's return value as it is, but the record holds only the new
    // picture.
    const BitmapHandle before = ForwardingPlatform::setImage(control, bitmap);
    calls_.push_back(calls::setImage(control, bitmap));
    return before;
  }
  MenuHandle loadMenu(std::uint16_t templateId) override {
    const MenuHandle loaded = ForwardingPlatform::loadMenu(templateId);
    calls_.push_back(calls::loadMenu(templateId, loaded));
    return loaded;
  }
  bool setMenu(WindowHandle window, MenuHandle menu) override {
    const bool ok = ForwardingPlatform::setMenu(window, menu);
    calls_.push_back(calls::setMenu(window, menu, ok));
    return ok;
  }
  int enableMenuItem(MenuHandle menu, std::uint32_t id, std::uint32_t state) override {
    // As in setImage, the return value is passed on and not recorded; a test that cares about it
    // has to check it where the call is made.
    const int before = ForwardingPlatform::enableMenuItem(menu, id, state);
    calls_.push_back(calls::enableMenuItem(menu, id, state));
    return before;
  }
  BitmapHandle loadBitmap(std::string_view name) override {
    const BitmapHandle loaded = ForwardingPlatform::loadBitmap(name);
    calls_.push_back(calls::loadBitmap(std::string(name), loaded));
    return loaded;
  }
  IconHandle loadIcon(std::uint16_t groupId) override {
    const IconHandle loaded = ForwardingPlatform::loadIcon(groupId);
    calls_.push_back(calls::loadIcon(groupId, loaded));
    return loaded;
  }
  AcceleratorHandle loadAccelerators(std::uint16_t templateId) override {
    const AcceleratorHandle loaded = ForwardingPlatform::loadAccelerators(templateId);
    calls_.push_back(calls::loadAccelerators(templateId, loaded));
    return loaded;
  }
  bool setAccelerators(WindowHandle window, AcceleratorHandle table) override {
    const bool ok = ForwardingPlatform::setAccelerators(window, table);
    calls_.push_back(calls::setAccelerators(window, table, ok));
    return ok;
  }
  bool acceptDroppedFiles(WindowHandle window, bool accept) override {
    const bool ok = ForwardingPlatform::acceptDroppedFiles(window, accept);
    calls_.push_back(calls::acceptDroppedFiles(window, accept, ok));
    return ok;
  }
  void sleep(std::uint32_t milliseconds) override {
    // The pause is passed on and not skipped, so it lasts as long as the wrapped platform makes
    // it.
    ForwardingPlatform::sleep(milliseconds);
    calls_.push_back(calls::sleep(milliseconds));
  }

 protected:
  // The real platform, with the operation counted.
  Platform& target() const override {
    // Recorded operations and plain queries both reach this through the base class, which is how a
    // query without an override here still gets counted. Calling target() for another purpose
    // would raise the count as well.
    ++operations_;
    return ForwardingPlatform::target();
  }

 private:
  // Owns the platform that the base class forwards to.
  std::unique_ptr<Platform> inner_;
  std::vector<PlatformCall> calls_;
  // mutable because target() is const and still has to count.
  mutable std::size_t operations_ = 0;
};

}  // namespace lundrove::platform
