// Extracted files: complete before they get their name.
#include "engine/output_file.h"

#include <cerrno>

#include "engine/temp_names.h"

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
  folder_ = &folder;
  finalName_ = name;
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

int OutputFile::commit() {
  if (!file_.isOpen()) {
    return EBADF;
  }
  if (tempName_.empty()) {
    const int rc = file_.linkAs(*folder_, finalName_);
    if (rc == 0) {
      file_.close();
    }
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
    return rc;
  }
  tempName_.clear();
  file_.close();
  return 0;
}

int OutputFile::commitReplacing() {
  if (!file_.isOpen()) {
    return EBADF;
  }
  if (tempName_.empty()) {
    if (const int rc = nameTemporarily(); rc != 0) {
      return rc;
    }
  }
  int rc = file_.sync();
  if (rc == 0) {
    rc = file_.renameReplacing(*folder_, tempName_, finalName_);
  }
  if (rc != 0) {
    discard();
    return rc;
  }
  tempName_.clear();
  file_.close();
  return 0;
}

void OutputFile::discard() {
  // An unnamed file vanishes with its descriptor.
  if (!tempName_.empty()) {
    (void)folder_->remove(tempName_);
    tempName_.clear();
  }
  file_.close();
}

int OutputFile::nameTemporarily() {
  return claimTempName(
      finalName_,
      [this](const std::string& candidate) { return file_.linkAs(*folder_, candidate); },
      tempName_);
}

}  // namespace lundrove::engine
