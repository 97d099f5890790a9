// Extracted files: complete before they get their name.
#include "engine/output_file.h"

#include <cerrno>

#include "engine/temp_file.h"

namespace lundrove::engine {
namespace {

constexpr int kNameAttempts = 64;

}  // namespace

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
  int created = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && created == EEXIST; ++attempt) {
    tempPath_ = tempNameFor(path);
    created = file_.createExclusive(tempPath_);
  }
  if (created != 0) {
    tempPath_.clear();
  }
  return created;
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
  int rc = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && rc == EEXIST; ++attempt) {
    std::string candidate = tempNameFor(finalPath_);
    rc = file_.linkAs(candidate);
    if (rc == 0) {
      tempPath_ = std::move(candidate);
    }
  }
  return rc;
}

}  // namespace lundrove::engine
