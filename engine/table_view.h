#pragma once

#include <string_view>

namespace lundrove::engine {

// The screen side of the entry table: the list of lines and the file counter.
// Texts are Windows-1252.
class TableView {
 public:
  virtual ~TableView() = default;
  virtual void resetList() = 0;
  virtual void appendRow(std::string_view text) = 0;
  // Deletes line `index` and inserts `text` at the same position.
  virtual void replaceRow(int index, std::string_view text) = 0;
  virtual void select(int index) = 0;
  // The selected line, -1 when none.
  [[nodiscard]] virtual int selectedIndex() const = 0;
  virtual void showCount(int value) = 0;
};

}  // namespace lundrove::engine
