// Opening the archive named on the command line, and picking its entries.
#include "cli/archive_session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "cli/messages.h"
#include "cli/names.h"
#include "cli/record_problems.h"
#include "cli/system_paths.h"
#include "engine/archive_reader.h"
#include "engine/directory_listing.h"
#include "engine/pak_format.h"
#include "system/system_path.h"
#include "system/win1252.h"

namespace lundrove::cli {
namespace {

std::chrono::milliseconds& lockWait() {
  static std::chrono::milliseconds wait{5000};
  return wait;
}

// Tries again this many times when the path names another file than the one
// just locked (another edit renamed its new archive into place meanwhile).
constexpr int kLockAttempts = 20;

enum class Opened { kFile, kNothing, kFailed };

// Opens the archive with `open` and locks it, until the file locked is the
// one the path names. The open says kNothing when no file stands there,
// kFailed after a message.
bool openLocked(Console& console, Session& session, const std::function<Opened()>& open) {
  const std::optional<std::string> native = system::systemPath(session.state->archivePath());
  if (!native) {
    return open() != Opened::kFailed;  // the open says why it cannot be
  }
  system::File& file = session.state->archiveHandle();
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    switch (open()) {
      case Opened::kNothing:
        return true;
      case Opened::kFailed:
        return false;
      case Opened::kFile:
        break;
    }
    const int rc = file.lock(lockWait());
    if (rc == EWOULDBLOCK) {
      break;
    }
    // Where the file system has no locks, the edit goes on unlocked.
    if (rc != 0 && !system::locksUnsupported(rc)) {
      complain(console, displayPath(session.userPath) +
                            ": cannot lock the archive: " + systemReason(rc) + "; unchanged");
      return false;
    }
    system::FileIdentity locked;
    system::FileIdentity named;
    if (file.identity(locked) == 0 && system::identityOf(*native, named) == 0 && locked == named) {
      session.identity = named;
      return true;
    }
    file.close();
  }
  file.close();
  complain(console, displayPath(session.userPath) +
                        ": another program is changing the archive and did not finish; unchanged");
  return false;
}

// Reads the header again from the archive just locked: another edit may
// have changed the archive in place while this one waited for the lock.
bool readHeaderAgain(Console& console, const Session& session) {
  engine::ArchiveState& state = *session.state;
  engine::HeaderBytes bytes{};  // a short file leaves the missing bytes zero
  const system::IoResult read = state.archiveHandle().readAt(0, bytes);
  const engine::PakHeader header = engine::decodeHeader(bytes);
  if (read.osError != 0 || read.bytes < engine::kPakMagic.size() ||
      !engine::hasPakMagic(header.magic)) {
    complain(console, displayPath(session.userPath) +
                          ": another program changed the archive meanwhile; unchanged");
    return false;
  }
  state.setReadHeader(header);
  return true;
}

}  // namespace

void setArchiveLockWait(std::chrono::milliseconds wait) {
  lockWait() = wait;
}

Session newSession(const std::string& userPath, const std::string& enginePath) {
  Session session;
  session.state = std::make_unique<engine::ArchiveState>();
  session.userPath = userPath;
  session.state->setArchivePath(enginePath.empty() ? userPath : enginePath);
  return session;
}

bool lockForEdit(Console& console, Session& session) {
  if (session.editLock) {
    return true;
  }
  const std::optional<std::string> native = system::systemPath(session.state->archivePath());
  if (!native) {
    return true;  // refused by the open or the build, with its message
  }
  auto editLock = std::make_unique<EditLock>();
  const int rc = editLock->take(*native, lockWait());
  if (rc == EWOULDBLOCK) {
    complain(console, displayPath(session.userPath) +
                          ": another program is changing the archive and did not finish; "
                          "unchanged");
    return false;
  }
  if (rc == EISDIR || rc == ELOOP || rc == EEXIST) {
    complain(console, displayPath(session.userPath) +
                          ": cannot lock the archive: " + displayPath(editLock->name()) +
                          " beside it, the name of its lock file, is taken by something else; "
                          "unchanged");
    return false;
  }
  if (rc != 0) {
    complain(console, displayPath(session.userPath) +
                          ": cannot lock the archive: " + systemReason(rc) + "; unchanged");
    return false;
  }
  session.editLock = std::move(editLock);
  return true;
}

std::optional<Session> openSession(Console& console, const std::string& userPath,
                                   const std::string& enginePath, Access access) {
  std::optional<Session> session = newSession(userPath, enginePath);
  if (!loadSession(console, *session, access)) {
    return std::nullopt;
  }
  return session;
}

bool loadSession(Console& console, Session& session, Access access) {
  if (access == Access::kEdit && !lockForEdit(console, session)) {
    return false;
  }
  const std::string& userPath = session.userPath;
  engine::ArchiveState& state = *session.state;
  const auto open = [&] {
    if (engine::Status status = engine::checkArchive(state, state.archivePath()); !status.ok()) {
      complain(console, displayPath(userPath) + ": " + failureReason(status.failure()));
      return Opened::kFailed;
    }
    return Opened::kFile;
  };
  if (access == Access::kEdit
          ? !openLocked(console, session, open) || !readHeaderAgain(console, session)
          : open() != Opened::kFile) {
    return false;
  }
  // The verdict of check: an edit of a damaged archive would drop what the
  // file lacks, so it changes nothing; an extraction writes what is there.
  engine::DirectoryListing listing;
  if (const engine::Status read =
          engine::readDirectoryListing(state.archiveHandle(), state.archivePath(), listing);
      !read.ok()) {
    complain(console, displayPath(userPath) + ": " + failureReason(read.failure()));
    return false;
  }
  session.damaged = reportDamage(console, userPath, listing);
  if (session.damaged && access == Access::kEdit) {
    complain(console, displayPath(userPath) + " unchanged");
    return false;
  }
  // The records the file lacks were reported with the damage above.
  if (const engine::LoadResult loaded =
          engine::loadDirectory(state, engine::kMaxTableRows, engine::MissingRecords::kLeftOut);
      !loaded.status.ok()) {
    complain(console, displayPath(userPath) + ": " + failureReason(loaded.status.failure()));
    return false;
  }
  return true;
}

bool lockFileToReplace(Console& console, Session& session) {
  const std::optional<std::string> native = system::systemPath(session.state->archivePath());
  if (!native) {
    return true;  // refused by the build, with its message
  }
  if (!lockForEdit(console, session)) {
    return false;
  }
  return openLocked(console, session, [&] {
    const int rc = session.state->archiveHandle().openRead(*native);
    if (rc == ENOENT) {
      return Opened::kNothing;
    }
    if (rc == 0) {
      return Opened::kFile;
    }
    const std::string why = rc == EINVAL   ? "not a regular file"
                            : rc == EISDIR ? "a folder"
                                           : std::string("cannot open: ") + systemReason(rc);
    complain(console, displayPath(session.userPath) + ": " + why + "; nothing written");
    return Opened::kFailed;
  });
}

std::optional<std::string> enginePattern(std::string_view typed) {
  std::optional<std::string> pattern = system::utf8ToWin1252(typed);
  if (pattern && kSystemPathRules.backslashSeparates) {
    // "maps\start.bsp" as a Windows user types it: folders in the archive
    // are separated by "/".
    std::replace(pattern->begin(), pattern->end(), '\\', '/');
  }
  return pattern;
}

std::vector<int> pickRows(Console& console,
                          const std::vector<std::optional<std::string_view>>& names,
                          const EntryPicking& picking, int& unmatched) {
  std::vector<std::string> excludes;
  for (const std::string& typed : picking.excludes) {
    if (std::optional<std::string> pattern = enginePattern(typed)) {
      excludes.push_back(std::move(*pattern));
    }
  }
  const auto excluded = [&](std::string_view name) {
    return std::any_of(excludes.begin(), excludes.end(),
                       [&](const std::string& pattern) { return cli::excludes(pattern, name); });
  };
  std::vector<bool> chosen(names.size(), picking.picksAll());
  const auto choose = [&](const std::string& typed, const std::optional<std::string>& pattern) {
    bool matched = false;
    for (std::size_t row = 0; pattern && row < names.size(); ++row) {
      if (names[row] && selects(*pattern, *names[row])) {
        chosen[row] = true;
        matched = true;
      }
    }
    if (!matched) {
      complain(console, displayPath(typed) + ": not found in the archive");
      ++unmatched;
    }
  };
  for (const std::string& typed : picking.patterns) {
    choose(typed, enginePattern(typed));
  }
  for (const std::string& typed : picking.names) {
    const std::optional<std::string> name = enginePattern(typed);
    choose(typed, name ? std::optional<std::string>(literalPattern(*name)) : std::nullopt);
  }
  std::vector<int> rows;
  for (std::size_t row = 0; row < names.size(); ++row) {
    if (chosen[row] && names[row] && !excluded(*names[row])) {
      rows.push_back(static_cast<int>(row));
    }
  }
  return rows;
}

std::vector<int> selectRows(Console& console, const engine::ArchiveState& state,
                            const EntryPicking& picking, int& unmatched) {
  std::vector<std::optional<std::string_view>> names;
  names.reserve(static_cast<std::size_t>(state.table().rowCount()));
  for (int row = 0; row < state.table().rowCount(); ++row) {
    const engine::EntryRow& r = state.table().row(row);
    names.push_back(r.inUse == 1 ? std::optional(engine::entryName(r.entry)) : std::nullopt);
  }
  return pickRows(console, names, picking, unmatched);
}

}  // namespace lundrove::cli
