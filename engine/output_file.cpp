// Files the engine writes: complete before they get their name.
#include "engine/output_file.h"

#include <cerrno>

#include "engine/temp_names.h"
#include "system/file_names.h"

namespace lundrove::engine {
namespace {

// Whether a link failed because the file system makes no hard links at all.
bool linksRefused(int rc) {
  return rc == EPERM || rc == EOPNOTSUPP || rc == ENOSYS;
}

}  // namespace

OutputFile::~OutputFile() {
  discard();
}

int OutputFile::create(const system::Folder& folder, const std::string& name, Naming naming) {
  discard();
  // A name the system would read as something else (a device on Windows)
  // is refused before anything is made or opened.
  if (const int rc = system::fileNameError(name); rc != 0) {
    return rc;
  }
  folder_ = &folder;
  folderPart_.clear();
  finalName_ = name;
  committed_ = false;
  if (naming == Naming::kUnnamedWhereSupported) {
    const int rc = file_.createUnnamedIn(folder);
    if (rc != EOPNOTSUPP && rc != EISDIR && rc != EINVAL) {
      return rc;
    }
  }
  // No unnamed files here: write under a temporary name instead.
  return claimTempName(
      name,
      [this](const std::string& candidate) { return createLockedTemp(*folder_, candidate, file_); },
      tempName_);
}

int OutputFile::createFor(const std::string& finalPath, Naming naming) {
  discard();
  const std::string name = lastPartOf(finalPath);
  if (name.empty() || name == "." || name == "..") {
    return EISDIR;
  }
  if (const int rc = ownFolder_.open(folderOf(finalPath)); rc != 0) {
    return rc;
  }
  const int rc = create(ownFolder_, name, naming);
  folderPart_ = finalPath.substr(0, system::lastPartStart(finalPath));
  return rc;
}

std::string OutputFile::tempPath() const {
  return tempName_.empty() || committed_ ? std::string() : folderPart_ + tempName_;
}

int OutputFile::commitNew() {
  if (!file_.isOpen() || committed_) {
    return EBADF;
  }
  if (tempName_.empty()) {
    const int rc = file_.linkAs(*folder_, finalName_);
    committed_ = rc == 0;
    return rc;
  }
  // Shown again before it gets its final name, which it then keeps.
  if (const int rc = file_.setHidden(false); rc != 0) {
    return rc;
  }
  // Linking (unlike renaming) never replaces what stands at the name.
  int rc = folder_->link(tempName_, finalName_);
  if (rc == 0) {
    (void)folder_->remove(tempName_);
  } else if (linksRefused(rc)) {
    rc = folder_->renameNoReplace(tempName_, finalName_);
  }
  if (rc != 0) {
    // Still a temporary, kept for commitReplacing or dropped.
    (void)file_.setHidden(true);
    return rc;
  }
  tempName_.clear();
  committed_ = true;
  return 0;
}

int OutputFile::commitReplacing(Durability durability, system::File* heldAtFinal) {
  if (const int rc = stageReplacing(); rc != 0) {
    return rc;
  }
  if (const int rc = file_.sync(); rc != 0) {
    discard();
    return rc;
  }
  if (const int rc = commitStaged(heldAtFinal); rc != 0) {
    return rc;
  }
  return durability == Durability::kBytesAndName ? folder_->sync() : 0;
}

int OutputFile::stageReplacing() {
  if (!file_.isOpen() || committed_) {
    return EBADF;
  }
  const int rc = tempName_.empty() ? nameTemporarily() : 0;
  if (rc != 0) {
    discard();
  }
  return rc;
}

int OutputFile::commitStaged(system::File* heldAtFinal) {
  if (!file_.isOpen() || committed_ || tempName_.empty()) {
    return EBADF;
  }
  // Shown again before it takes the final name.
  int rc = file_.setHidden(false);
  if (rc == 0) {
    rc = file_.renameReplacing(*folder_, tempName_, finalName_, heldAtFinal);
  }
  if (rc != 0) {
    discard();
    return rc;
  }
  tempName_.clear();
  committed_ = true;
  return 0;
}

void OutputFile::discard() {
  if (committed_) {
    return;
  }
  // An unnamed file vanishes with its descriptor.
  if (!tempName_.empty()) {
    (void)folder_->remove(tempName_);
    tempName_.clear();
  }
  file_.close();
}

int OutputFile::nameTemporarily() {
  // Locked like a temporary made under its name, so that another run's
  // clean-up leaves it alone for the moment it has that name.
  (void)file_.tryLock();
  return claimTempName(
      finalName_,
      [this](const std::string& candidate) { return file_.linkAs(*folder_, candidate); },
      tempName_);
}

int givePermissions(system::File& file, system::Permissions wanted) {
  system::Permissions now;
  if (const int rc = file.permissions(now); rc != 0) {
    return rc;
  }
  return now == wanted ? 0 : file.setPermissions(wanted);
}

}  // namespace lundrove::engine
