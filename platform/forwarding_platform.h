/*
 * Passes each platform call on to a second Platform and returns its answer as it came, with no
 * check, cache or lock in between. The bodies reach that object through the virtual target(), so a
 * subclass can change one operation by overriding it, or redirect the forwarded ones together by
 * overriding target(). Handles, texts and status values cross unaltered, so plain layers can be
 * stacked over one backend and share its handles. Only calls made by the shell pass through here:
 * messages go from the backend to the window procedures directly.
 */
#pragma once

// A platform that hands every operation to another one: the base of the
// decorators put in front of a backend (a recorder of calls, a platform that
// skips pauses). A decorator overrides only what it changes; every other
// operation goes to target() unchanged.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace lundrove::platform {

// Holds no record of windows or handles. A subclass that gives out handles of its own must
// translate them back in each operation that takes one, because the target knows only the numbers
// it issued.
class ForwardingPlatform : public Platform {
 public:
  // The reference rules out a null target, but only its address is kept, so the target must
  // outlive this object. To stack on another decorator, pass it as a Platform&: an argument typed
  // as ForwardingPlatform or a subclass matches the deleted copy constructor better and does not
  // compile.
  explicit ForwardingPlatform(Platform& target) : target_(&target) {}

  // --- Classes and windows ---

  bool registerClass(const WindowClass& windowClass) override {
    // The procedure inside windowClass goes along with it. A subclass that wants to see a window's
    // messages has to pass on a copy of the class with the procedure wrapped.
    return target().registerClass(windowClass);
  }
  WindowHandle createWindow(const WindowParams& params) override {
    return target().createWindow(params);
  }
  bool destroyWindow(WindowHandle window) override { return target().destroyWindow(window); }
  bool isWindow(WindowHandle window) const override { return target().isWindow(window); }
  void showWindow(WindowHandle window, int command) override {
    target().showWindow(window, command);
  }
  bool isWindowVisible(WindowHandle window) const override {
    return target().isWindowVisible(window);
  }
  // Calls seen here are not paints: at about 60 a second, a call 5 ms after a paint is left
  // pending in the target.
  void updateWindow(WindowHandle window) override { target().updateWindow(window); }

  // --- Window data ---

  bool setWindowText(WindowHandle window, std::string_view text) override {
    return target().setWindowText(window, text);
  }
  TextResult getWindowText(WindowHandle window) const override {
    return target().getWindowText(window);
  }
  TextResult getWindowPath(WindowHandle window) const override {
    return target().getWindowPath(window);
  }
  bool setWindowPath(WindowHandle window, std::string_view path) override {
    return target().setWindowPath(window, path);
  }
  std::optional<Rect> getWindowRect(WindowHandle window) const override {
    return target().getWindowRect(window);
  }
  std::optional<Size> clientSize(WindowHandle window) const override {
    return target().clientSize(window);
  }
  void setFocus(WindowHandle window) override { target().setFocus(window); }
  Size screenSize() const override { return target().screenSize(); }
  void setDefaultGuiFont(WindowHandle control) override { target().setDefaultGuiFont(control); }

  // --- Pictures on static controls ---

  BitmapHandle setImage(WindowHandle control, BitmapHandle bitmap) override {
    return target().setImage(control, bitmap);
  }
  BitmapHandle image(WindowHandle control) const override { return target().image(control); }

  // --- List boxes ---

  void listReset(WindowHandle list) override { target().listReset(list); }
  int listAdd(WindowHandle list, std::string_view text) override {
    return target().listAdd(list, text);
  }
  int listInsert(WindowHandle list, int index, std::string_view text) override {
    return target().listInsert(list, index, text);
  }
  int listDelete(WindowHandle list, int index) override { return target().listDelete(list, index); }
  int listSelection(WindowHandle list) const override { return target().listSelection(list); }
  bool listSetSelection(WindowHandle list, int index) override {
    // By the contract false does not mean nothing happened: index 5 in a list of 3 lines fails and
    // still clears the selection.
    return target().listSetSelection(list, index);
  }
  int listCount(WindowHandle list) const override { return target().listCount(list); }
  std::optional<std::string> listText(WindowHandle list, int index) const override {
    return target().listText(list, index);
  }

  // --- Resources: menus, bitmaps, icon ---

  MenuHandle loadMenu(std::uint16_t templateId) override { return target().loadMenu(templateId); }
  bool setMenu(WindowHandle window, MenuHandle menu) override {
    return target().setMenu(window, menu);
  }
  int enableMenuItem(MenuHandle menu, std::uint32_t id, std::uint32_t state) override {
    return target().enableMenuItem(menu, id, state);
  }
  int menuItemState(MenuHandle menu, std::uint32_t id) const override {
    return target().menuItemState(menu, id);
  }
  AcceleratorHandle loadAccelerators(std::uint16_t templateId) override {
    return target().loadAccelerators(templateId);
  }
  bool setAccelerators(WindowHandle window, AcceleratorHandle table) override {
    return target().setAccelerators(window, table);
  }
  BitmapHandle loadBitmap(std::string_view name) override { return target().loadBitmap(name); }
  std::optional<Size> bitmapSize(BitmapHandle bitmap) const override {
    return target().bitmapSize(bitmap);
  }
  IconHandle loadIcon(std::uint16_t groupId) override { return target().loadIcon(groupId); }

  // --- Boxes and dialogs ---

  int messageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                 std::uint32_t type) override {
    // Blocks while the box runs its own loop, and commands delivered meanwhile can call back into
    // this same object. An override must have its state consistent before forwarding.
    return target().messageBox(owner, text, caption, type);
  }
  FileDialogResult getOpenFileName(const FileDialogRequest& request) override {
    return target().getOpenFileName(request);
  }
  FileDialogResult getSaveFileName(const FileDialogRequest& request) override {
    return target().getSaveFileName(request);
  }
  WindowHandle createDialog(std::uint16_t templateId, WindowHandle parent,
                            WindowProcedure procedure) override {
    // The procedure is moved out, so an override that still needs it must copy or wrap it before
    // calling this.
    return target().createDialog(templateId, parent, std::move(procedure));
  }
  WindowHandle dialogItem(WindowHandle dialog, std::uint32_t id) const override {
    return target().dialogItem(dialog, id);
  }
  TextResult getDialogItemText(WindowHandle dialog, std::uint32_t id) const override {
    // Goes to the target's own dialog form, not through this object's dialogItem and
    // getWindowText. A subclass that changes how texts are read must override this too, or dialog
    // texts bypass it; the setter below follows the same rule.
    return target().getDialogItemText(dialog, id);
  }
  bool setDialogItemText(WindowHandle dialog, std::uint32_t id, std::string_view text) override {
    return target().setDialogItemText(dialog, id, text);
  }

  // --- Files handed over by the desktop ---

  std::optional<HandedPath> commandLinePath() const override { return target().commandLinePath(); }
  bool acceptDroppedFiles(WindowHandle window, bool accept) override {
    return target().acceptDroppedFiles(window, accept);
  }
  std::vector<HandedPath> droppedFiles(DropHandle drop) const override {
    // The answer depends on when it is asked: once the WM_DROPFILES procedure has returned the
    // drop is gone and the list is empty, so the call cannot be put off.
    return target().droppedFiles(drop);
  }
  bool setCurrentFolderOf(std::string_view path) override {
    return target().setCurrentFolderOf(path);
  }

  // --- Accessibility ---

  void setAccessibleName(WindowHandle control, std::string_view name) override {
    target().setAccessibleName(control, name);
  }
  bool setAccessibleValue(WindowHandle control, std::string_view value) override {
    return target().setAccessibleValue(control, value);
  }

  // --- Process ---

  void sleep(std::uint32_t milliseconds) override { target().sleep(milliseconds); }
  bool openInTextEditor(std::string_view path, std::function<void()> failedLater) override {
    // failedLater can run long after this returns, from a message loop, so whatever a wrapper
    // around it captures must live that long.
    return target().openInTextEditor(path, std::move(failedLater));
  }
  int runMessageLoop() override { return target().runMessageLoop(); }
  void postQuitMessage(int code) override { target().postQuitMessage(code); }

 protected:
  // Where every operation goes. A decorator that watches every call, handed
  // on or not, overrides it.
  [[nodiscard]] virtual Platform& target() const { return *target_; }

 private:
  // Not owned. A pointer lets the const target() return a mutable Platform, since constness here
  // covers the pointer and not what it points to.
  Platform* target_;
};

// Every operation of the contract is forwarded: one left out would leave
// the base abstract.
static_assert(!std::is_abstract_v<ForwardingPlatform>);

}  // namespace lundrove::platform
