#pragma once

#include <string>
#include <string_view>

#include "engine/table_view.h"
#include "shell/shell.h"

namespace lundrove::shell {

// Creates the path box (empty), the list and the seven buttons over the
// work background, each shown and given the default GUI font; the focus goes
// to the build button.
void createWorkScreen(Shell& shell);

// Hides, then destroys every work-screen control, then blanks the counter.
void teardownWorkScreen(Shell& shell);

// The path box text, at most 259 characters; empty when there is no work
// screen. `usable` is false when the user typed a character that
// Windows-1252 lacks or more than 259 characters (`text` is empty then).
struct PathBoxText {
  std::string text;
  bool usable = true;
};
[[nodiscard]] PathBoxText pathBoxText(const Shell& shell);

// The table's view: the work screen's list for the lines, the file counter
// for the count.
class WorkScreenView final : public engine::TableView {
 public:
  explicit WorkScreenView(Shell& shell) : shell_(shell) {}
  void resetList() override;
  void appendRow(std::string_view text) override;
  void replaceRow(int index, std::string_view text) override;
  void select(int index) override;
  [[nodiscard]] int selectedIndex() const override;
  void showCount(int value) override;

 private:
  Shell& shell_;
};

}  // namespace lundrove::shell
