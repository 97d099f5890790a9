#pragma once

#include <string>

#include "engine/file.h"
#include "engine/temp_file.h"

namespace lundrove::engine {

// An extracted file being written. When nothing stands at the output path the
// file is created there exclusively (no link is followed); when something
// does, the bytes go to a temporary file beside it that replaces it at
// commit(). Either way a discarded output leaves nothing under its name but
// what stood there before, and nothing is written through a link.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file at `path` itself; EEXIST when something stands there.
  [[nodiscard]] int createFresh(const std::string& path);
  // Creates a temporary file that is to replace whatever stands at `path`.
  [[nodiscard]] int createReplacing(const std::string& path);

  [[nodiscard]] File& file();
  // Keeps the written file under its final name. Returns 0 or the errno.
  [[nodiscard]] int commit();
  // Removes what this object created.
  void discard();

 private:
  File fresh_;
  std::string freshPath_;
  TempFile replacing_;
  bool usesTemp_ = false;
};

}  // namespace lundrove::engine
