#pragma once

#include <string>
#include <string_view>

#include "cli/console.h"
#include "engine/entry_table.h"
#include "engine/failure.h"

namespace lundrove::cli {

// Why an engine operation failed, in English: "cannot create: Permission
// denied". Without the subject.
[[nodiscard]] std::string failureReason(const engine::Failure& failure);

// The system's reason for the errno value (or the file layer's own error)
// `osError`, in English: "Permission denied".
[[nodiscard]] std::string systemReason(int osError);

// Writes "lundrove-pak: <text>" and a line end on standard error.
void complain(Console& console, std::string_view text);

// "entry 'maps/a.bsp' (record 3)": how messages name an entry of the table.
[[nodiscard]] std::string entryLabel(const engine::ArchiveState& state, int row);

}  // namespace lundrove::cli
