// Where a row's bytes are.
#include "engine/row_source.h"

#include <algorithm>

namespace lundrove::engine {

std::string_view sourceText(const EntryRow& row) {
  const auto end = std::find(row.source.begin(), row.source.end(), '\0');
  return {row.source.data(), static_cast<std::size_t>(end - row.source.begin())};
}

bool isArchiveRow(const EntryRow& row) {
  return row.source[0] == kArchiveMarker;
}

bool rowHasNoData(const EntryRow& row) {
  return row.source[0] == '\0';
}

void dropRowData(EntryRow& row) {
  row.source.fill('\0');
}

}  // namespace lundrove::engine
