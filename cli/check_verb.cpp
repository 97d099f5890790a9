// check: every problem of every record, one line each.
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

// Problems of the header itself.
std::vector<std::string> headerProblems(const Session& session) {
  std::vector<std::string> problems;
  if (session.fileSize < engine::kHeaderSize) {
    problems.push_back("header: the file has only " + std::to_string(session.fileSize) +
                       " bytes, fewer than the header's 12");
  }
  const std::int32_t dirLength = session.state->readHeader.dirLength;
  if (dirLength % static_cast<std::int32_t>(engine::kDirEntrySize) != 0) {
    problems.push_back("header: the directory length " + std::to_string(dirLength) +
                       " is not a multiple of 64; the extra bytes are ignored");
  }
  return problems;
}

}  // namespace

int checkArchiveRecords(const Invocation& invocation, Console& console) {
  std::optional<Session> session = openSession(console, invocation.archive);
  if (!session) {
    return kExitTrouble;
  }
  const engine::ArchiveState& state = *session->state;
  std::vector<std::string> lines = headerProblems(*session);
  for (const engine::RecordFinding& f : engine::checkRecords(state, session->fileSize)) {
    lines.push_back(
        "record " + std::to_string(f.row + 1) + " '" +
        displayName(engine::entryName(state.table.rows[static_cast<std::size_t>(f.row)].entry)) +
        "': " + problemText(f, state, session->fileSize));
  }
  std::string out;
  for (const std::string& line : lines) {
    out += line + '\n';
  }
  out += displayPath(invocation.archive) + ": " + std::to_string(state.table.rowCount) +
         " record(s), " +
         (lines.empty() ? std::string("no problem found")
                        : std::to_string(lines.size()) + " problem(s)") +
         '\n';
  console.out << out;
  return lines.empty() ? kExitOk : kExitTrouble;
}

}  // namespace lundrove::cli
