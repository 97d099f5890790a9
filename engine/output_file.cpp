// Extracted files: complete before they get their name.
#include "engine/output_file.h"

#include <cerrno>

#include "engine/temp_file.h"

namespace lundrove::engine {

OutputFile::~OutputFile() {
  discard();
}

int OutputFile::create(const std::string& path, Naming naming) {
  discard();
  finalPath_ = path;
  if (naming == Naming::kUnnamedWhereSupported) {
    const int rc = file_.createUnnamedIn(folderOf(path));
    if (rc != EOPNOTSUPP && rc != EISDIR && rc != EINVAL) {
      return rc;
    }
  }
  // No unnamed files here: write under a temporary name instead.
  return claimTempName(
      path, [this](const std::string& candidate) { return file_.createExclusive(candidate); },
      tempPath_);
}

int OutputFile::commit() {
  if (!file_.isOpen()) {
    return EBADF;
  }
  if (tempPath_.empty()) {
    const int rc = file_.linkAs(finalPath_);
    if (rc == 0) {
      file_.close();
    }
    return rc;
  }
  // Linking (unlike renaming) never replaces what stands at the name.
  if (const int rc = linkPath(tempPath_, finalPath_); rc != 0) {
    return rc;
  }
  (void)removeFile(tempPath_);
  tempPath_.clear();
  file_.close();
  return 0;
}

int OutputFile::commitReplacing() {
  if (!file_.isOpen()) {
    return EBADF;
  }
  if (tempPath_.empty()) {
    if (const int rc = nameTemporarily(); rc != 0) {
      return rc;
    }
  }
  if (const int rc = renameReplacing(tempPath_, finalPath_); rc != 0) {
    discard();
    return rc;
  }
  tempPath_.clear();
  file_.close();
  return 0;
}

void OutputFile::discard() {
  // An unnamed file vanishes with its descriptor.
  file_.close();
  if (!tempPath_.empty()) {
    (void)removeFile(tempPath_);
    tempPath_.clear();
  }
}

int OutputFile::nameTemporarily() {
  return claimTempName(
      finalPath_, [this](const std::string& candidate) { return file_.linkAs(candidate); },
      tempPath_);
}

}  // namespace lundrove::engine
