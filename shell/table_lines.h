#pragma once

// The table as the work screen shows it: one line of the list per row, in
// row order, and the live rows' count in the file counter. The engine says
// what an edit or a load changed; these calls show it.

#include <string_view>

#include "shell/shell.h"

namespace lundrove::shell {

// The line of a deleted row.
inline constexpr std::string_view kUnusedRowText =
    "*****************  [Block inutilis\xE9] [0 Octets]  *****************";

// After a load: every row's name up to its first NUL (at most 56
// characters), the row count, line 0 selected.
void listLoadedRows(Shell& shell);
// After a row was added: `title` in full (the stored name may be cut), the
// live count, line 0 selected.
void listAddedRow(Shell& shell, std::string_view title);
// After a delete of row `index`: its line replaced by kUnusedRowText and the
// live count when the row was deleted now; line 0 selected in every case.
void listDeletedRow(Shell& shell, int index, bool deleted);
// After the table was emptied: no lines, the counter at 0.
void listEmptied(Shell& shell);
// The live count in the file counter.
void showLiveCount(Shell& shell);
// `value` in the file counter.
void showCount(Shell& shell, int value);

// The selected line, -1 when none.
[[nodiscard]] int selectedLine(const Shell& shell);

}  // namespace lundrove::shell
