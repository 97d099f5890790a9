#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table_view.h"

namespace lundrove::engine {

// A TableView that behaves like a list box and records what it was told:
// the lines, the selected line, every select request and every count shown.
class RecordingTableView final : public TableView {
 public:
  void resetList() override {
    lines.clear();
    selected = -1;
    ++resets;
  }
  void appendRow(std::string_view text) override { lines.emplace_back(text); }
  void replaceRow(int index, std::string_view text) override {
    replaced.push_back(index);
    if (index >= 0 && static_cast<std::size_t>(index) < lines.size()) {
      lines[static_cast<std::size_t>(index)] = std::string(text);
    }
  }
  // Like a list box: an index outside the lines leaves no line selected.
  void select(int index) override {
    selectRequests.push_back(index);
    selected = (index >= 0 && static_cast<std::size_t>(index) < lines.size()) ? index : -1;
  }
  [[nodiscard]] int selectedIndex() const override { return selected; }
  void showCount(int value) override { counts.push_back(value); }

  [[nodiscard]] std::optional<int> lastCount() const {
    return counts.empty() ? std::nullopt : std::optional<int>(counts.back());
  }

  std::vector<std::string> lines;
  int selected = -1;
  int resets = 0;
  std::vector<int> selectRequests;
  std::vector<int> replaced;
  std::vector<int> counts;
};

}  // namespace lundrove::engine
