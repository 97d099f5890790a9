#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/edit_lock.h"
#include "engine/entry_table.h"
#include "system/file.h"

namespace lundrove::cli {

// The archive named on the command line, opened and its directory loaded.
struct Session {
  // An edit's turn on the archive (see lockForEdit); let go last.
  std::unique_ptr<EditLock> editLock;
  std::unique_ptr<engine::ArchiveState> state;
  std::string userPath;  // as typed (UTF-8)
  bool damaged = false;  // the archive opened is damaged, and was reported so
  // For an edit: the file at the archive's path, the one locked; nullopt
  // when nothing stood there.
  std::optional<system::FileIdentity> identity;
};

// An empty table for the archive at `userPath` (named so in messages), which
// the engine finds at `enginePath` (empty: the same). Paths are the system's
// own, as typed.
[[nodiscard]] Session newSession(const std::string& userPath, const std::string& enginePath = {});

// How long an edit waits for another program's edit of the same archive to
// end before it gives up; tests make it shorter.
void setArchiveLockWait(std::chrono::milliseconds wait);

// What an edit does with the archive it reads or replaces: it holds its
// edit lock (lockForEdit) and the file's lock from the open to the end of
// the run, so that two edits of one archive never both read the old one.
enum class Access { kRead, kEdit };

// Takes the edit lock for the session's archive, once, waiting as long as
// for the archive's own lock: every edit takes it before it looks at the
// archive's path, so that a second edit starts only once the first has put
// its new archive in place, even where there was none before. False after a
// message (another edit that does not end).
[[nodiscard]] bool lockForEdit(Console& console, Session& session);

// Opens and loads the session's archive; false after a message when it
// cannot be. For an edit, the edit lock is taken first and the file locked.
[[nodiscard]] bool loadSession(Console& console, Session& session, Access access);

// newSession and loadSession: nullopt after a message.
[[nodiscard]] std::optional<Session> openSession(Console& console, const std::string& userPath,
                                                 const std::string& enginePath = {},
                                                 Access access = Access::kRead);

// For create: the file that stands at the session's archive path, opened
// into the archive handle and locked as for an edit (the edit lock first).
// True when nothing stands there or it is a regular file now locked; false
// after a message (anything but a regular file, another edit that does not
// end).
[[nodiscard]] bool lockFileToReplace(Console& console, Session& session);

// What the operands and options pick among the entries of an archive.
struct EntryPicking {
  std::vector<std::string> patterns;  // NAME|PATTERN operands, as typed (UTF-8)
  std::vector<std::string> names;     // names read with -T, taken as they are (UTF-8)
  std::vector<std::string> excludes;  // --exclude patterns (UTF-8)
  bool namesGiven = false;            // -T was given: an empty list picks nothing
  [[nodiscard]] bool picksAll() const { return patterns.empty() && names.empty() && !namesGiven; }
};

// The rows that `picking` selects among `names` (Windows-1252; nullopt for
// a row that is not live), in row order: every live row when it names
// none, less those an exclude pattern leaves out. Each operand that selects
// nothing is reported and counted in `unmatched`.
[[nodiscard]] std::vector<int> pickRows(Console& console,
                                        const std::vector<std::optional<std::string_view>>& names,
                                        const EntryPicking& picking, int& unmatched);

// The same among the live rows of the table.
[[nodiscard]] std::vector<int> selectRows(Console& console, const engine::ArchiveState& state,
                                          const EntryPicking& picking, int& unmatched);

// An operand or an exclude pattern (UTF-8) as the engine's names are
// matched: Windows-1252, and on Windows with "/" for "\". nullopt when it
// has no Windows-1252 form, and so matches nothing.
[[nodiscard]] std::optional<std::string> enginePattern(std::string_view typed);

}  // namespace lundrove::cli
