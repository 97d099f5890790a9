// Extracted files: created in place when the name is free, else replaced.
#include "engine/output_file.h"

namespace lundrove::engine {

OutputFile::~OutputFile() {
  discard();
}

int OutputFile::createFresh(const std::string& path) {
  discard();
  usesTemp_ = false;
  const int rc = fresh_.createExclusive(path);
  if (rc == 0) {
    freshPath_ = path;
  }
  return rc;
}

int OutputFile::createReplacing(const std::string& path) {
  discard();
  usesTemp_ = true;
  return replacing_.create(path);
}

File& OutputFile::file() {
  return usesTemp_ ? replacing_.file() : fresh_;
}

int OutputFile::commit() {
  if (usesTemp_) {
    return replacing_.commit(false);
  }
  freshPath_.clear();
  fresh_.close();
  return 0;
}

void OutputFile::discard() {
  replacing_.discard();
  if (!freshPath_.empty()) {
    fresh_.close();
    (void)removeFile(freshPath_);
    freshPath_.clear();
  }
}

}  // namespace lundrove::engine
