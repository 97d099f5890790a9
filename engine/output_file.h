#pragma once

#include <string>

#include "engine/file.h"
#include "engine/temp_file.h"

namespace lundrove::engine {

// An extracted file being written. Its bytes never appear under the final
// name before they are complete: when nothing stands at the output path the
// file is made without a name in the output's folder and linked in at
// commit(); when something does (or the file system cannot make unnamed
// files), the bytes go to a temporary file beside it that is renamed over it
// at commit(). A discarded output leaves nothing under its name but what
// stood there before, and nothing is written through a link.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Prepares a new file for `path`; EEXIST when something stands there.
  [[nodiscard]] int createFresh(const std::string& path);
  // Prepares a file that is to replace whatever stands at `path`.
  [[nodiscard]] int createReplacing(const std::string& path);

  [[nodiscard]] File& file();
  // Puts the written file under its final name. Returns 0 or the errno.
  [[nodiscard]] int commit();
  // Drops what this object created.
  void discard();

 private:
  File unnamed_;
  std::string finalPath_;
  TempFile replacing_;
  bool usesTemp_ = false;
};

}  // namespace lundrove::engine
