// Opening the archive named on the command line, and picking its entries.
#include "cli/archive_session.h"

#include <algorithm>

#include "cli/messages.h"
#include "cli/names.h"
#include "cli/system_paths.h"
#include "engine/archive_reader.h"
#include "engine/pak_format.h"
#include "system/win1252.h"

namespace lundrove::cli {

std::optional<std::string> enginePathOf(Console& console, const std::string& path) {
  std::optional<std::string> converted = system::utf8ToWin1252(path);
  if (!converted) {
    complain(console, displayPath(path) +
                          ": the path is not representable in Windows-1252, which every path "
                          "this program handles must be");
  }
  return converted;
}

std::optional<Session> newSession(Console& console, const std::string& userPath,
                                  const std::string& enginePath) {
  const std::optional<std::string> programPath =
      enginePathOf(console, enginePath.empty() ? userPath : enginePath);
  if (!programPath) {
    return std::nullopt;
  }
  Session session;
  session.state = std::make_unique<engine::ArchiveState>();
  session.userPath = userPath;
  session.state->setArchivePath(*programPath);
  return session;
}

std::optional<Session> openSession(Console& console, const std::string& userPath,
                                   const std::string& enginePath) {
  std::optional<Session> session = newSession(console, userPath, enginePath);
  if (!session) {
    return std::nullopt;
  }
  engine::ArchiveState& state = *session->state;
  if (engine::Status status = engine::checkArchive(state, state.archivePath()); !status.ok()) {
    complain(console, displayPath(userPath) + ": " + failureReason(status.failure()));
    return std::nullopt;
  }
  NoList list;
  if (const engine::LoadResult loaded = engine::loadDirectory(state, list); !loaded.status.ok()) {
    complain(console, displayPath(userPath) + ": " + failureReason(loaded.status.failure()));
    return std::nullopt;
  }
  return session;
}

std::vector<int> selectRows(Console& console, const engine::ArchiveState& state,
                            const std::vector<std::string>& operands, int& unmatched) {
  std::vector<int> rows;
  const int rowCount = state.table().rowCount();
  if (operands.empty()) {
    for (int row = 0; row < rowCount; ++row) {
      if (state.table().row(row).inUse == 1) {
        rows.push_back(row);
      }
    }
    return rows;
  }
  std::vector<bool> chosen(static_cast<std::size_t>(rowCount), false);
  for (const std::string& operand : operands) {
    std::optional<std::string> pattern = system::utf8ToWin1252(operand);
    if (pattern && kSystemPathRules.backslashSeparates) {
      // "maps\start.bsp" as a Windows user types it: folders in the archive
      // are separated by "/".
      std::replace(pattern->begin(), pattern->end(), '\\', '/');
    }
    bool matched = false;
    for (int row = 0; pattern && row < rowCount; ++row) {
      const engine::EntryRow& r = state.table().row(row);
      if (r.inUse == 1 && selects(*pattern, engine::entryName(r.entry))) {
        chosen[static_cast<std::size_t>(row)] = true;
        matched = true;
      }
    }
    if (!matched) {
      complain(console, displayPath(operand) + ": not found in the archive");
      ++unmatched;
    }
  }
  for (int row = 0; row < rowCount; ++row) {
    if (chosen[static_cast<std::size_t>(row)]) {
      rows.push_back(row);
    }
  }
  return rows;
}

}  // namespace lundrove::cli
