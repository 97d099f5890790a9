// The lock that one edit of an archive holds at a time.
#include "cli/edit_lock.h"

#include <cerrno>
#include <cstdint>

#include "engine/temp_names.h"

namespace lundrove::cli {
namespace {

// This user may not make files in the folder.
bool makingRefused(int rc) {
  return rc == EACCES || rc == EPERM || rc == EROFS;
}

// Anyone who may edit the archive must be able to open the file to lock it,
// whatever this user's umask.
constexpr system::Permissions kLockFilePermissions{0644};

}  // namespace

EditLock::~EditLock() {
  release();
}

int EditLock::take(const std::string& archivePath, std::chrono::milliseconds wait) {
  release();
  // A path that names no file, in no folder that can be opened, is refused
  // by the rebuild with its reason; there is nothing to lock.
  std::string target;
  if (system::linkTarget(archivePath, target) != 0) {
    return 0;
  }
  const std::string name = engine::lastPartOf(target);
  if (name.empty() || name == "." || name == ".." || folder_.open(engine::folderOf(target)) != 0) {
    return 0;
  }
  name_ = engine::tempPrefixFor(name) + "lock";
  // Busy while another edit holds it, or still has it open (see tryTake).
  return system::retryWhileBusy(
      wait, [this] { return tryTake(); }, [](int rc) { return rc == EWOULDBLOCK || rc == EACCES; });
}

int EditLock::tryTake() {
  int rc = file_.openReadIn(folder_, name_);
  bool made = false;
  if (rc == ENOENT) {
    rc = file_.createExclusiveIn(folder_, name_);
    made = rc == 0;
    if (rc == EEXIST) {
      return EWOULDBLOCK;  // another edit made it just now
    }
    if (makingRefused(rc)) {
      return 0;
    }
    if (rc == 0) {
      // Not worth failing the edit for: the file is locked all the same.
      (void)file_.setPermissions(kLockFilePermissions);
      (void)file_.setHidden(true);
    }
  }
  // EACCES: on Windows also a file removed that another program still has
  // open, which goes when it closes it.
  if (rc != 0) {
    return rc;
  }
  // A lock file is empty and has one name: anything else there (a file of
  // the user's, a second name of the archive) is no lock file, and is left
  // alone. One with no name left is the lock file of an edit that has just
  // ended: the name is looked at again.
  std::uint64_t bytes = 0;
  std::uint64_t names = 0;
  if (!made) {
    rc = file_.size(bytes);
    if (rc == 0) {
      rc = file_.linkCount(names);
    }
    if (rc != 0) {
      file_.close();
      return rc;
    }
    if (names == 0) {
      file_.close();
      return EWOULDBLOCK;
    }
    if (bytes != 0 || names != 1) {
      file_.close();
      return EEXIST;
    }
  }
  rc = file_.tryLock();
  if (rc != 0) {
    file_.close();
    if (!system::locksUnsupported(rc)) {
      return rc;
    }
    // No file is left behind where it would serve no edit.
    if (made) {
      (void)folder_.remove(name_);
    }
    return 0;
  }
  // The edit before may have removed the file between this one's open and
  // its lock: then the name is looked at again.
  system::FileIdentity locked;
  system::FileIdentity named;
  if (file_.identity(locked) == 0 && folder_.identityOf(name_, named) == 0 && locked == named) {
    identity_ = locked;
    return 0;
  }
  file_.close();
  return EWOULDBLOCK;
}

void EditLock::release() {
  if (!file_.isOpen()) {
    return;
  }
  // Removed while still locked, so that no edit locks a file that is going.
  (void)folder_.remove(name_);
  file_.close();
}

}  // namespace lundrove::cli
