// Extracted files: linked in complete when the name is free, else replaced.
#include "engine/output_file.h"

#include <cerrno>

namespace lundrove::engine {

OutputFile::~OutputFile() {
  discard();
}

int OutputFile::createFresh(const std::string& path) {
  discard();
  if (somethingAt(path)) {
    return EEXIST;
  }
  const int rc = unnamed_.createUnnamedIn(folderOf(path));
  if (rc == EOPNOTSUPP || rc == EISDIR || rc == EINVAL) {
    return createReplacing(path);
  }
  if (rc == 0) {
    usesTemp_ = false;
    finalPath_ = path;
  }
  return rc;
}

int OutputFile::createReplacing(const std::string& path) {
  discard();
  usesTemp_ = true;
  return replacing_.create(path);
}

File& OutputFile::file() {
  return usesTemp_ ? replacing_.file() : unnamed_;
}

int OutputFile::commit() {
  if (usesTemp_) {
    return replacing_.commit(false);
  }
  const int rc = unnamed_.linkAs(finalPath_);
  unnamed_.close();
  finalPath_.clear();
  return rc;
}

void OutputFile::discard() {
  replacing_.discard();
  // An unnamed file vanishes with its descriptor.
  unnamed_.close();
  finalPath_.clear();
}

}  // namespace lundrove::engine
