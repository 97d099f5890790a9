// The work screen's list and counter, kept in step with the table.
#include "shell/table_lines.h"

#include "display/file_counter.h"
#include "engine/pak_format.h"

namespace lundrove::shell {
namespace {

void selectLineZero(Shell& shell) {
  (void)shell.platform.listSetSelection(shell.work.list, 0);
}

}  // namespace

void listLoadedRows(Shell& shell) {
  const engine::EntryTable& table = shell.state->table();
  shell.platform.listReset(shell.work.list);
  showCount(shell, table.rowCount());
  // Rows are added in table order, so line n of the list stands for row n; listDeletedRow() relies
  // on this when it uses a row's index as the line's.
  for (const engine::EntryRow& row : table.rows()) {
    (void)shell.platform.listAdd(shell.work.list, engine::entryName(row.entry));
  }
  selectLineZero(shell);
}

void listAddedRow(Shell& shell, std::string_view title) {
  (void)shell.platform.listAdd(shell.work.list, title);
  // The count is read from the table, so the row must already be in it when this runs.
  showLiveCount(shell);
  selectLineZero(shell);
}

void listDeletedRow(Shell& shell, int index, bool deleted) {
  if (deleted) {
    (void)shell.platform.listDelete(shell.work.list, index);
    (void)shell.platform.listInsert(shell.work.list, index, kUnusedRowText);
    showLiveCount(shell);
  }
  selectLineZero(shell);
}

void listEmptied(Shell& shell) {
  shell.platform.listReset(shell.work.list);
  showCount(shell, 0);
}

void showLiveCount(Shell& shell) {
  showCount(shell, shell.state->table().liveCount());
}

void showCount(Shell& shell, int value) {
  display::FileCounter{shell.platform, shell.counterCells, shell.digits}.showCount(value);
}

int selectedLine(const Shell& shell) {
  return shell.platform.listSelection(shell.work.list);
}

}  // namespace lundrove::shell
