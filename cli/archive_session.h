#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/console.h"
#include "engine/entry_table.h"
#include "engine/table_view.h"

namespace lundrove::cli {

// A table view for work with no list on screen.
class NoList final : public engine::TableView {
 public:
  void resetList() override {}
  void appendRow(std::string_view) override {}
  void replaceRow(int, std::string_view) override {}
  void select(int) override {}
  [[nodiscard]] int selectedIndex() const override { return -1; }
  void showCount(int) override {}
};

// The archive named on the command line, opened and its directory loaded.
struct Session {
  std::unique_ptr<engine::ArchiveState> state;
  std::string userPath;  // as typed (UTF-8)
};

// The engine's form (Windows-1252) of a path typed by the user; nullopt
// after a message when it has none, as every path the engine takes needs.
[[nodiscard]] std::optional<std::string> enginePathOf(Console& console, const std::string& path);

// An empty table for the archive at `userPath` (named so in messages), which
// the engine finds at `enginePath` (empty: the same); nullopt after a message
// when that path has no Windows-1252 form, which every path of the engine
// needs.
[[nodiscard]] std::optional<Session> newSession(Console& console, const std::string& userPath,
                                                const std::string& enginePath = {});

// Opens and loads the archive, named as for newSession; nullopt after a
// message when it cannot be.
[[nodiscard]] std::optional<Session> openSession(Console& console, const std::string& userPath,
                                                 const std::string& enginePath = {});

// The live rows that the operands select, in row order (every live row when
// there are none). Each operand that selects nothing is reported and counted
// in `unmatched`.
[[nodiscard]] std::vector<int> selectRows(Console& console, const engine::ArchiveState& state,
                                          const std::vector<std::string>& operands, int& unmatched);

}  // namespace lundrove::cli
