// The checks in front of every backend: each operation looks at its handle
// (and its index) here, gives the contract's answer for a dead or unsuited
// one, and hands the rest to the backend.
#include "platform/checked_platform.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace lundrove::platform {
namespace {

// The shortest gap between two repaints that updateWindow makes of one window. A request that
// comes sooner is marked pending, and flushPendingRepaints paints it without looking at this gap.
constexpr auto kRepaintInterval = std::chrono::milliseconds(16);  // about 60 a second

// Class names compare without regard to ASCII case.
std::string classKey(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    // std::toupper is defined only for EOF and values an unsigned char can hold, so a char that is
    // negative must be converted before the call.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  });
  return out;
}

// The limit counts bytes of the string; text of exactly kMaxTextLength passes unchanged.
std::string cutText(std::string text) {
  if (text.size() > kMaxTextLength) {
    text.resize(kMaxTextLength);
  }
  return text;
}

}  // namespace

// Folds the name itself, so "edit" and "Edit" both give WindowKind::Edit. No value means that the
// name is not a built-in control and has to be found among the registered classes.
std::optional<WindowKind> controlKindOf(std::string_view className) {
  const std::string key = classKey(className);
  if (key == "STATIC")
    return WindowKind::Static;
  if (key == "EDIT")
    return WindowKind::Edit;
  if (key == "LISTBOX")
    return WindowKind::ListBox;
  if (key == "BUTTON")
    return WindowKind::Button;
  return std::nullopt;
}

// False for a dead window whatever the kind, so callers need no isWindow check beside it.
bool CheckedPlatform::isKind(WindowHandle window, WindowKind kind) const {
  const std::optional<LiveWindow> live = liveWindow(window);
  return live && live->kind == kind;
}

// --- Classes and windows ---

bool CheckedPlatform::registerClass(const WindowClass& windowClass) {
  if (windowClass.name.empty()) {
    return false;
  }
  std::string key = classKey(windowClass.name);
  // The backend is asked last, so it never sees a control's name or a name already registered, in
  // any letter case. If it refuses, nothing is recorded and the name can be tried again.
  if (controlKindOf(key) || classes_.contains(key) || !doRegisterClass(windowClass)) {
    return false;
  }
  classes_.emplace(std::move(key), windowClass);
  return true;
}

WindowHandle CheckedPlatform::createWindow(const WindowParams& params) {
  // Control names are looked up first; registerClass refuses them, so no registered class can be
  // hidden by this.
  if (const auto kind = controlKindOf(params.className)) {
    // A control is a child, on a live parent.
    if ((params.style & WS_CHILD) == 0 || !isWindow(params.parent)) {
      return {};
    }
    return doCreateControl(*kind, params);
  }
  const auto it = classes_.find(classKey(params.className));
  if (it == classes_.end() || (params.style & WS_CHILD) != 0) {
    return {};  // only the control classes make children
  }
  // An empty parent is allowed and means no owner; only a handle that was given has to be live.
  if (params.parent && !isWindow(params.parent)) {
    return {};  // an owner that is gone
  }
  return doCreateTopLevel(params, it->second);
}

bool CheckedPlatform::destroyWindow(WindowHandle window) {
  if (!isWindow(window)) {
    return false;
  }
  // This has to come before the sweep below, which finds the entries to drop by asking which
  // windows are no longer live.
  doDestroyWindow(window);
  // The window and whatever went with it are painted no more.
  std::erase_if(repaints_,
                [this](const auto& pace) { return !isWindow(WindowHandle{pace.first}); });
  return true;
}

bool CheckedPlatform::isWindow(WindowHandle window) const {
  return liveWindow(window).has_value();
}

void CheckedPlatform::showWindow(WindowHandle window, int command) {
  if (isWindow(window)) {
    doShowWindow(window, command);
  }
}

bool CheckedPlatform::isWindowVisible(WindowHandle window) const {
  return isWindow(window) && doIsWindowVisible(window);
}

void CheckedPlatform::updateWindow(WindowHandle window) {
  if (!isWindow(window)) {
    return;
  }
  // The first request for a window makes its entry here. The reference is not used after
  // repaintNow, whose painting may run code that erases the entry.
  RepaintPace& pace = repaints_[window.value];
  // With the last repaint at 100 ms, a request at 110 ms is held back and one at 116 ms paints at
  // once. Several held requests merge into the one flag, so they cost a single repaint.
  if (Clock::now() - pace.last < kRepaintInterval) {
    pace.pending = true;
    return;
  }
  repaintNow(window);
}

void CheckedPlatform::repaintNow(WindowHandle window) {
  // The entry is written before painting, not after. A request made while the window paints then
  // meets the new time and is held back instead of painting again inside itself, and its pending
  // flag is not wiped afterwards.
  repaints_[window.value] = RepaintPace{false, Clock::now()};
  doUpdateWindow(window);
}

// A held request is painted here, or by a later updateWindow that comes after the interval;
// nothing else in this class's repaint path picks it up.
void CheckedPlatform::flushPendingRepaints() {
  // Collected first: a repaint may run code that destroys windows.
  std::vector<WindowHandle> pending;
  for (const auto& [value, pace] : repaints_) {
    if (pace.pending) {
      pending.push_back(WindowHandle{value});
    }
  }
  for (const WindowHandle window : pending) {
    // If A and B are both pending and painting A destroys B, B is skipped here; repainting it
    // would also put its entry back into repaints_.
    if (isWindow(window)) {
      repaintNow(window);
    }
  }
}

// --- Window data ---

bool CheckedPlatform::setWindowText(WindowHandle window, std::string_view text) {
  return isWindow(window) && doSetWindowText(window, text);
}

TextResult CheckedPlatform::getWindowText(WindowHandle window) const {
  const std::optional<LiveWindow> live = liveWindow(window);
  if (!live) {
    return {TextStatus::NoWindow, {}};
  }
  if (live->kind == WindowKind::ListBox) {
    return {TextStatus::Ok, {}};  // a list box shows no text of its own
  }
  std::optional<std::string> text = doGetWindowText(window);
  // No value stands for text that cannot be represented. An empty text is a value and gives Ok.
  if (!text) {
    return {TextStatus::NotRepresentable, {}};
  }
  if (live->kind == WindowKind::Edit) {
    // An edit line is never cut: a shortened path would name another file.
    if (text->size() > kMaxTextLength) {
      return {TextStatus::TooLong, {}};
    }
    return {TextStatus::Ok, std::move(*text)};
  }
  // Other kinds are cut instead: a text five bytes over the limit loses its last five and the
  // status is still Ok.
  return {TextStatus::Ok, cutText(std::move(*text))};
}

// Unlike getWindowText, the limit is held against the character count the backend gives with the
// path, not the byte length of the path, and kinds other than an edit line are returned uncut.
TextResult CheckedPlatform::getWindowPath(WindowHandle window) const {
  const std::optional<LiveWindow> live = liveWindow(window);
  if (!live) {
    return {TextStatus::NoWindow, {}};
  }
  if (live->kind == WindowKind::ListBox) {
    return {TextStatus::Ok, {}};  // a list box shows no text of its own
  }
  std::optional<PathText> read = doGetWindowPath(window);
  if (!read) {
    return {TextStatus::NotRepresentable, {}};
  }
  // An edit line is never cut: a shortened path would name another file.
  if (live->kind == WindowKind::Edit && read->characters > kMaxTextLength) {
    return {TextStatus::TooLong, {}};
  }
  return {TextStatus::Ok, std::move(read->path)};
}

bool CheckedPlatform::setWindowPath(WindowHandle window, std::string_view path) {
  return isWindow(window) && doSetWindowPath(window, path);
}

std::optional<Rect> CheckedPlatform::getWindowRect(WindowHandle window) const {
  return isWindow(window) ? doGetWindowRect(window) : std::nullopt;
}

std::optional<Size> CheckedPlatform::clientSize(WindowHandle window) const {
  return isWindow(window) ? doClientSize(window) : std::nullopt;
}

void CheckedPlatform::setFocus(WindowHandle window) {
  if (isWindow(window)) {
    doSetFocus(window);
  }
}

void CheckedPlatform::setDefaultGuiFont(WindowHandle control) {
  if (isWindow(control)) {
    doSetDefaultGuiFont(control);
  }
}

// --- Pictures on static controls ---

BitmapHandle CheckedPlatform::setImage(WindowHandle control, BitmapHandle bitmap) {
  const std::optional<LiveWindow> live = liveWindow(control);
  // The static type is a number within the style bits, not a flag, so it is masked and compared
  // whole. SS_ICON (3) shares a bit with SS_BITMAP (14), and a plain bit test would let it
  // through.
  if (!live || live->kind != WindowKind::Static || (live->style & SS_TYPEMASK) != SS_BITMAP) {
    return {};
  }
  return doSetImage(control, bitmap);
}

BitmapHandle CheckedPlatform::image(WindowHandle control) const {
  // Any static may be asked, without the SS_BITMAP style that setImage demands.
  return isKind(control, WindowKind::Static) ? doImage(control) : BitmapHandle{};
}

// --- List boxes ---

void CheckedPlatform::listReset(WindowHandle list) {
  if (isKind(list, WindowKind::ListBox)) {
    doListReset(list);
  }
}

int CheckedPlatform::listAdd(WindowHandle list, std::string_view text) {
  return isKind(list, WindowKind::ListBox) ? doListAdd(list, text) : LB_ERR;
}

int CheckedPlatform::listInsert(WindowHandle list, int index, std::string_view text) {
  // Both ends are wider than for deletion: with three lines, -1 to 3 pass, where -1 and 3 both
  // mean after the last line. The kind is tested first, so only a list box is asked for its count.
  if (!isKind(list, WindowKind::ListBox) || index < -1 || index > doListCount(list)) {
    return LB_ERR;
  }
  return doListInsert(list, index, text);
}

int CheckedPlatform::listDelete(WindowHandle list, int index) {
  if (!isKind(list, WindowKind::ListBox) || index < 0 || index >= doListCount(list)) {
    return LB_ERR;
  }
  // The selection follows its line, and goes with it; some list boxes
  // would move it to the next line instead.
  const int selected = doListSelection(list);
  const int left = doListDelete(list, index);
  const int next = selected == index ? -1 : (selected > index ? selected - 1 : selected);
  // A failed deletion leaves the selection alone, and a list box that already moved it correctly
  // is not told again.
  if (left != LB_ERR && doListSelection(list) != next) {
    doListSelect(list, next);
  }
  return left;
}

int CheckedPlatform::listSelection(WindowHandle list) const {
  return isKind(list, WindowKind::ListBox) ? doListSelection(list) : -1;
}

bool CheckedPlatform::listSetSelection(WindowHandle list, int index) {
  if (!isKind(list, WindowKind::ListBox)) {
    return false;
  }
  // A line that does not exist clears the selection, as the system does;
  // -1 clears it on purpose.
  const bool exists = index >= 0 && index < doListCount(list);
  doListSelect(list, exists ? index : -1);
  // With three lines, index 5 returns false although the selection has been cleared by then; -1
  // returns true.
  return exists || index == -1;
}

int CheckedPlatform::listCount(WindowHandle list) const {
  return isKind(list, WindowKind::ListBox) ? doListCount(list) : LB_ERR;
}

std::optional<std::string> CheckedPlatform::listText(WindowHandle list, int index) const {
  if (!isKind(list, WindowKind::ListBox) || index < 0 || index >= doListCount(list)) {
    return std::nullopt;
  }
  return doListText(list, index);
}

// --- Menus and keys ---

bool CheckedPlatform::setMenu(WindowHandle window, MenuHandle menu) {
  return isKind(window, WindowKind::TopLevel) && doSetMenu(window, menu);
}

int CheckedPlatform::enableMenuItem(MenuHandle menu, std::uint32_t id, std::uint32_t state) {
  // Read before the change, since the caller gets the earlier state back. A negative answer ends
  // the call with the menu untouched.
  const int previous = menuItemState(menu, id);
  if (previous < 0) {
    return -1;
  }
  // Grayed and disabled are treated as one state. MF_ENABLED is zero, so a state with neither bit
  // set enables the item.
  doSetMenuItemGrayed(menu, id, (state & (MF_GRAYED | MF_DISABLED)) != 0);
  return previous;
}

bool CheckedPlatform::setAccelerators(WindowHandle window, AcceleratorHandle table) {
  return isKind(window, WindowKind::TopLevel) && doSetAccelerators(window, table);
}

// --- Dialogs ---

WindowHandle CheckedPlatform::createDialog(std::uint16_t templateId, WindowHandle parent,
                                           WindowProcedure procedure) {
  if (parent && !isWindow(parent)) {
    return {};
  }
  return doCreateDialog(templateId, parent, std::move(procedure));
}

WindowHandle CheckedPlatform::dialogItem(WindowHandle dialog, std::uint32_t id) const {
  return isWindow(dialog) ? doDialogItem(dialog, id) : WindowHandle{};
}

TextResult CheckedPlatform::getDialogItemText(WindowHandle dialog, std::uint32_t id) const {
  // The handle passes through getWindowText's own checks, so the rules for list boxes and
  // over-long edit lines hold for dialog items too.
  return getWindowText(dialogItem(dialog, id));
}

bool CheckedPlatform::setDialogItemText(WindowHandle dialog, std::uint32_t id,
                                        std::string_view text) {
  return setWindowText(dialogItem(dialog, id), text);
}

// --- Dropped files and accessibility ---

bool CheckedPlatform::acceptDroppedFiles(WindowHandle window, bool accept) {
  if (!isKind(window, WindowKind::TopLevel)) {
    return false;
  }
  doAcceptDroppedFiles(window, accept);
  // True says that the window was a live top-level one; the backend call reports no result here.
  return true;
}

void CheckedPlatform::setAccessibleName(WindowHandle control, std::string_view name) {
  if (isWindow(control)) {
    doSetAccessibleName(control, name);
  }
}

bool CheckedPlatform::setAccessibleValue(WindowHandle control, std::string_view value) {
  // Narrower than setAccessibleName, which takes any live window: a value is accepted for static
  // controls only.
  if (!isKind(control, WindowKind::Static)) {
    return false;
  }
  doSetAccessibleValue(control, value);
  return true;
}

}  // namespace lundrove::platform
