// list: the entries of an archive, as names, columns or JSON.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/archive_session.h"
#include "cli/messages.h"
#include "cli/names.h"
#include "cli/record_problems.h"
#include "cli/run.h"
#include "cli/verbs.h"
#include "engine/archive_check.h"
#include "engine/pak_format.h"

namespace lundrove::cli {
namespace {

using engine::ArchiveState;
using engine::PakDirEntry;
using engine::RecordFinding;

const PakDirEntry& entryAt(const ArchiveState& state, int row) {
  return state.table.rows[static_cast<std::size_t>(row)].entry;
}

std::string names(const ArchiveState& state) {
  std::string out;
  for (int row = 0; row < state.table.rowCount; ++row) {
    out += displayName(engine::entryName(entryAt(state, row)));
    out += '\n';
  }
  return out;
}

std::string padded(const std::string& text, std::size_t width) {
  return std::string(width - std::min(width, text.size()), ' ') + text;
}

// Size and position right-aligned in columns as wide as their widest value.
std::string columns(const ArchiveState& state) {
  std::size_t sizeWidth = 0;
  std::size_t positionWidth = 0;
  for (int row = 0; row < state.table.rowCount; ++row) {
    sizeWidth = std::max(sizeWidth, std::to_string(entryAt(state, row).fileLen).size());
    positionWidth = std::max(positionWidth, std::to_string(entryAt(state, row).filePos).size());
  }
  std::string out;
  for (int row = 0; row < state.table.rowCount; ++row) {
    const PakDirEntry& e = entryAt(state, row);
    out += padded(std::to_string(e.fileLen), sizeWidth) + "  " +
           padded(std::to_string(e.filePos), positionWidth) + "  " +
           displayName(engine::entryName(e)) + '\n';
  }
  return out;
}

std::string json(const Session& session, const std::vector<RecordFinding>& findings) {
  const ArchiveState& state = *session.state;
  std::string out = "{\"archive\": " + jsonText(session.userPath) + ", \"entries\": [";
  auto finding = findings.begin();
  for (int row = 0; row < state.table.rowCount; ++row) {
    const PakDirEntry& e = entryAt(state, row);
    out += row == 0 ? "\n  " : ",\n  ";
    out += "{\"name\": " + jsonName(engine::entryName(e)) +
           ", \"size\": " + std::to_string(e.fileLen) +
           ", \"position\": " + std::to_string(e.filePos);
    std::string problems;
    for (; finding != findings.end() && finding->row == row; ++finding) {
      problems += problems.empty() ? "" : ", ";
      problems += jsonText(problemText(*finding, state, session.fileSize));
    }
    if (!problems.empty()) {
      out += ", \"problems\": [" + problems + "]";
    }
    out += "}";
  }
  return out + (state.table.rowCount > 0 ? "\n]}\n" : "]}\n");
}

}  // namespace

int listArchive(const Invocation& invocation, Console& console) {
  std::optional<Session> session = openSession(console, invocation.archive);
  if (!session) {
    return kExitTrouble;
  }
  const std::vector<RecordFinding> findings =
      engine::checkRecords(*session->state, session->fileSize);
  const std::string text = invocation.json       ? json(*session, findings)
                           : invocation.longList ? columns(*session->state)
                                                 : names(*session->state);
  console.out << text;
  const auto damaged = std::count_if(findings.begin(), findings.end(),
                                     [](const RecordFinding& f) { return isDamage(f.problem); });
  if (damaged > 0) {
    complain(console, displayPath(invocation.archive) + ": damaged: " + std::to_string(damaged) +
                          " record(s) point outside the file (see 'lundrove-pak check')");
    return kExitTrouble;
  }
  return kExitOk;
}

}  // namespace lundrove::cli
