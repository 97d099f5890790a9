#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "system/file.h"

namespace lundrove::cli {

// What keeps two edits of one archive from both starting from the old one:
// the lock of a small file beside the archive, ".NAME.lundrove-lock", taken
// before anything is read from the archive's path (even that nothing stands
// there yet) and held until the new archive is in place. The lock of the
// archive itself could not do it alone: where an open file cannot be
// replaced (Windows) it is let go just before the rename, and there is
// nothing to lock before the first edit makes the archive.
//
// The file is made when missing and removed when the edit ends; an edit
// that was killed leaves it, and the next one takes it over. Another edit
// waits for its turn with no handle on the file between its looks, so that
// the file removed is gone at once.
class EditLock {
 public:
  EditLock() = default;
  ~EditLock();
  EditLock(const EditLock&) = delete;
  EditLock& operator=(const EditLock&) = delete;

  // Takes the lock for the archive at `archivePath` (a file-system path; a
  // link there is followed to the file it names), waiting at most `wait`.
  // 0 when it is held, and also when the edit goes on unlocked: where the
  // file system has no locks, or where this user may not make the file in
  // the folder (so no new archive could be put there either, and the
  // rebuild says why). EWOULDBLOCK when another edit still held it; EISDIR,
  // ELOOP or EEXIST when what stands at the lock file's name is no lock file
  // (a folder, a link, a file with bytes or with other names), which is left
  // as it is; or the errno value of a failure.
  [[nodiscard]] int take(const std::string& archivePath, std::chrono::milliseconds wait);

  // Removes the file and lets go; nothing when the lock is not held.
  void release();

  [[nodiscard]] bool held() const { return file_.isOpen(); }
  // The lock file's name in the archive's folder, once take() looked for it.
  [[nodiscard]] const std::string& name() const { return name_; }
  // The identity of the file locked, while it is held.
  [[nodiscard]] std::optional<system::FileIdentity> identity() const {
    return held() ? std::optional(identity_) : std::nullopt;
  }

 private:
  // One look: opens the file (made when missing) and tries its lock.
  [[nodiscard]] int tryTake();

  system::Folder folder_;
  system::File file_;
  std::string name_;
  system::FileIdentity identity_;  // of the file locked, while it is held
};

}  // namespace lundrove::cli
