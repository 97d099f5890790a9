#pragma once

// A platform that hands every call to another one, except the pause a
// progress window makes before it closes: a test that runs thousands of
// copies counts the pauses instead of waiting for them.

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace lundrove::shell::testing {

class PauselessPlatform final : public platform::Platform {
 public:
  explicit PauselessPlatform(platform::Platform& inner) : inner_(inner) {}

  [[nodiscard]] int pauses() const { return pauses_; }

  bool registerClass(const platform::WindowClass& c) override { return inner_.registerClass(c); }
  platform::WindowHandle createWindow(const platform::WindowParams& p) override {
    return inner_.createWindow(p);
  }
  bool destroyWindow(platform::WindowHandle w) override { return inner_.destroyWindow(w); }
  bool isWindow(platform::WindowHandle w) const override { return inner_.isWindow(w); }
  void showWindow(platform::WindowHandle w, int command) override { inner_.showWindow(w, command); }
  bool isWindowVisible(platform::WindowHandle w) const override {
    return inner_.isWindowVisible(w);
  }
  void updateWindow(platform::WindowHandle w) override { inner_.updateWindow(w); }
  bool setWindowText(platform::WindowHandle w, std::string_view text) override {
    return inner_.setWindowText(w, text);
  }
  platform::TextResult getWindowText(platform::WindowHandle w) const override {
    return inner_.getWindowText(w);
  }
  std::optional<platform::Rect> getWindowRect(platform::WindowHandle w) const override {
    return inner_.getWindowRect(w);
  }
  std::optional<platform::Size> clientSize(platform::WindowHandle w) const override {
    return inner_.clientSize(w);
  }
  void setFocus(platform::WindowHandle w) override { inner_.setFocus(w); }
  platform::Size screenSize() const override { return inner_.screenSize(); }
  void setDefaultGuiFont(platform::WindowHandle w) override { inner_.setDefaultGuiFont(w); }
  platform::BitmapHandle setImage(platform::WindowHandle w, platform::BitmapHandle b) override {
    return inner_.setImage(w, b);
  }
  platform::BitmapHandle image(platform::WindowHandle w) const override { return inner_.image(w); }
  void listReset(platform::WindowHandle l) override { inner_.listReset(l); }
  int listAdd(platform::WindowHandle l, std::string_view text) override {
    return inner_.listAdd(l, text);
  }
  int listInsert(platform::WindowHandle l, int index, std::string_view text) override {
    return inner_.listInsert(l, index, text);
  }
  int listDelete(platform::WindowHandle l, int index) override {
    return inner_.listDelete(l, index);
  }
  int listSelection(platform::WindowHandle l) const override { return inner_.listSelection(l); }
  bool listSetSelection(platform::WindowHandle l, int index) override {
    return inner_.listSetSelection(l, index);
  }
  int listCount(platform::WindowHandle l) const override { return inner_.listCount(l); }
  std::optional<std::string> listText(platform::WindowHandle l, int index) const override {
    return inner_.listText(l, index);
  }
  platform::MenuHandle loadMenu(std::uint16_t id) override { return inner_.loadMenu(id); }
  bool setMenu(platform::WindowHandle w, platform::MenuHandle m) override {
    return inner_.setMenu(w, m);
  }
  int enableMenuItem(platform::MenuHandle m, std::uint32_t id, std::uint32_t state) override {
    return inner_.enableMenuItem(m, id, state);
  }
  int menuItemState(platform::MenuHandle m, std::uint32_t id) const override {
    return inner_.menuItemState(m, id);
  }
  platform::AcceleratorHandle loadAccelerators(std::uint16_t id) override {
    return inner_.loadAccelerators(id);
  }
  bool setAccelerators(platform::WindowHandle w, platform::AcceleratorHandle table) override {
    return inner_.setAccelerators(w, table);
  }
  platform::BitmapHandle loadBitmap(std::string_view name) override {
    return inner_.loadBitmap(name);
  }
  std::optional<platform::Size> bitmapSize(platform::BitmapHandle b) const override {
    return inner_.bitmapSize(b);
  }
  platform::IconHandle loadIcon(std::uint16_t id) override { return inner_.loadIcon(id); }
  int messageBox(platform::WindowHandle owner, std::string_view text, std::string_view caption,
                 std::uint32_t type) override {
    return inner_.messageBox(owner, text, caption, type);
  }
  platform::FileDialogResult getOpenFileName(const platform::FileDialogRequest& r) override {
    return inner_.getOpenFileName(r);
  }
  platform::FileDialogResult getSaveFileName(const platform::FileDialogRequest& r) override {
    return inner_.getSaveFileName(r);
  }
  platform::WindowHandle createDialog(std::uint16_t id, platform::WindowHandle parent,
                                      platform::WindowProcedure procedure) override {
    return inner_.createDialog(id, parent, std::move(procedure));
  }
  platform::WindowHandle dialogItem(platform::WindowHandle d, std::uint32_t id) const override {
    return inner_.dialogItem(d, id);
  }
  platform::TextResult getDialogItemText(platform::WindowHandle d,
                                         std::uint32_t id) const override {
    return inner_.getDialogItemText(d, id);
  }
  bool setDialogItemText(platform::WindowHandle d, std::uint32_t id,
                         std::string_view text) override {
    return inner_.setDialogItemText(d, id, text);
  }
  std::optional<platform::HandedPath> commandLinePath() const override {
    return inner_.commandLinePath();
  }
  bool acceptDroppedFiles(platform::WindowHandle w, bool accept) override {
    return inner_.acceptDroppedFiles(w, accept);
  }
  std::vector<platform::HandedPath> droppedFiles(platform::DropHandle drop) const override {
    return inner_.droppedFiles(drop);
  }
  bool setCurrentFolderOf(std::string_view path) override {
    return inner_.setCurrentFolderOf(path);
  }
  void setAccessibleName(platform::WindowHandle w, std::string_view name) override {
    inner_.setAccessibleName(w, name);
  }
  bool setAccessibleValue(platform::WindowHandle w, std::string_view value) override {
    return inner_.setAccessibleValue(w, value);
  }
  void sleep(std::uint32_t) override { ++pauses_; }
  bool openInTextEditor(std::string_view path, std::function<void()> failedLater) override {
    return inner_.openInTextEditor(path, std::move(failedLater));
  }
  int runMessageLoop() override { return inner_.runMessageLoop(); }
  void postQuitMessage(int code) override { inner_.postQuitMessage(code); }

 private:
  platform::Platform& inner_;
  int pauses_ = 0;
};

}  // namespace lundrove::shell::testing
